// The folder of real tile banks and images (chr/, rom/) that tests use where it is at hand.
#pragma once

#include <filesystem>

inline std::filesystem::path CorpusDir() { return ZEDRIN_CORPUS_DIR; }
