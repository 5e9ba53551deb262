// Not built: the packer's folder is read too.
void p(const char* path) { BeginUpdateResourceA(path, FALSE); CopyFile(path, "b", FALSE); }
