/*
 * One-shot replacement: if Write throws, Commit never runs and the old content stays.
 */
#include "FileReplace.h"

void ReplaceFileContent(const std::string& path, const void* data, std::size_t size) {
    TFileReplacement replacement(path);
    replacement.Write(data, size);
    replacement.Commit();
}
