// Not built: a type alias of its own name is no call.
using CreateFile = long (*)(void*);
inline void* m(const char* path) { return CreateFileMappingA(nullptr, nullptr, 0, 0, 0, path); }
