#pragma once
// What the document holds of its campaign file until the campaign tree owns its records: the
// file as read, checked node by node, and written back byte for byte. A new document holds an
// empty campaign (the closing byte alone). The maps (".klm") stay where the campaign file names
// them.
#include <cstdint>
#include <string>
#include <vector>

class CampaignFileContent {
public:
    CampaignFileContent();

    // Reads a campaign file (an OS path) and checks that every node reads whole up to the
    // closing byte (the walk's complaint goes to "error.log"). False, with the content
    // unchanged, when the file is missing, larger than a campaign file can be, or damaged.
    bool Read(const std::string& os_path);
    // Writes the content through a temporary file renamed over the old one. False when it
    // cannot be written; the old file then stays as it was.
    bool Write(const std::string& os_path) const;
    void Clear();
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
