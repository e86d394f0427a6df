// A folder made for one test under the system's temporary folder, with a name that no other run
// has taken, and removed with all it holds; so a run that failed and left its folder behind
// never fails the next.
#pragma once

#include <filesystem>
#include <string_view>

class TFreshFolder {
public:
    // label: what the folder's name says it is for (a test's name); other characters than letters,
    // digits, '-' and '_' become '-'.
    explicit TFreshFolder(std::string_view label);
    ~TFreshFolder();
    TFreshFolder(const TFreshFolder&) = delete;
    TFreshFolder& operator=(const TFreshFolder&) = delete;

    const std::filesystem::path& Path() const { return Folder; }

private:
    std::filesystem::path Folder;
};
