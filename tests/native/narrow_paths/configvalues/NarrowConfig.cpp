// Not built: a declared member of an ordinary-word name is not the runtime's.
struct Folder {
    void remove();
    bool rename(const char* to);
};
void Folder::remove() { rename("x"); }
void k(const char* path) { _stat(path, nullptr); }
