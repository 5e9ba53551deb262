// Not built: so are the toolkit's headers.
inline void h(const char* path) { LoadImageA(nullptr, path, 0, 0, 0, LR_LOADFROMFILE); }
