// A fresh folder under TMPDIR for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <vector>

class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The names in a folder, "." and ".." aside, sorted; none when it cannot be read. A test
// compares them before and after a run to see that it left the folder as it was.
std::vector<std::string> folder_entries(const std::string& folder);
