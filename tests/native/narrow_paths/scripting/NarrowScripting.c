/* Not built: and C files. */
void s(const char* path) { _unlink(path); }
