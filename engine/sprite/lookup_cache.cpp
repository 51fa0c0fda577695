// The lookup cache: "listgia.lig", the archives as they were at the last start, and the answer
// file, the lookups of a start with their answers. When the archives are unchanged a start
// replays the answers instead of searching. The file starts with the key of the look-up list it
// answers, written once the list is complete, and each answer carries its question: a start
// that asks another list (another build, or the game and sim_run taking turns) searches and
// writes the file anew, and a file cut short or never finished is not taken as right.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/platform.h"
#include "engine/sprite/sprite_manager.h"

namespace {

constexpr size_t kMaxListName = 259;
constexpr size_t kMaxListShortName = 13;
constexpr size_t kListEntryMinBytes = 9 * 4 + 2;
constexpr size_t kMaxListFileSize = size_t(1) << 24;

std::string ReadShortText(kl::ByteReader& in, size_t field) {
    const uint8_t length = in.U8();
    if (!in.ok() || in.remaining() < length) {
        in.Skip(length);
        return {};
    }
    std::string text(reinterpret_cast<const char*>(in.Current()), length);
    in.Skip(length);
    if (text.size() > field) text.resize(field);
    return text;
}

void WriteShortText(kl::ByteWriter& out, const std::string& text) {
    const size_t length = std::min<size_t>(text.size(), 255);
    out.U8(static_cast<uint8_t>(length));
    out.Bytes(text.data(), length);
}

// 100 ns steps since 1601-01-01, the times of the directory records.
uint64_t FileTime(const struct timespec& t) {
    const int64_t seconds = static_cast<int64_t>(t.tv_sec) + 11644473600LL;
    if (seconds < 0) return 0;
    return static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(t.tv_nsec) / 100;
}

// The directory record of an archive; false when the file cannot be asked about.
bool MakeListEntry(const std::string& folder, const std::string& name, GIA_LIST_ENTRY& entry) {
    entry = GIA_LIST_ENTRY();
    entry.name = name.substr(0, kMaxListName);
    struct stat info;
    const std::string path = OsPathOfName(NameInFolder(folder.c_str(), name.c_str()).c_str());
    if (stat(path.c_str(), &info) != 0) return false;
    entry.attributes = 0x20;  // an ordinary file, "archive" set
    const uint64_t write = FileTime(info.st_mtim);
    const uint64_t access = FileTime(info.st_atim);
    entry.creation_low = entry.write_low = static_cast<uint32_t>(write);
    entry.creation_high = entry.write_high = static_cast<uint32_t>(write >> 32);
    entry.access_low = static_cast<uint32_t>(access);
    entry.access_high = static_cast<uint32_t>(access >> 32);
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    entry.size_high = static_cast<uint32_t>(size >> 32);
    entry.size_low = static_cast<uint32_t>(size);
    return true;
}

bool SameArchive(const GIA_LIST_ENTRY& a, const GIA_LIST_ENTRY& b) {
    return a.write_low == b.write_low && a.write_high == b.write_high &&
           a.size_high == b.size_high && a.size_low == b.size_low && a.name == b.name;
}

void PutI32(uint8_t* out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

// The key, then the three counts; then {question, answer} records.
constexpr size_t kAnswersHead = 16;
constexpr size_t kMaxAnswerFileSize = size_t(1) << 26;

// FNV-1a over the questions in order; never 0, the key of a file not finished.
uint32_t ListKey(const uint8_t* records, size_t count, size_t stride) {
    uint32_t h = 2166136261u;
    for (size_t k = 0; k < count; ++k)
        for (int i = 0; i < 4; ++i) h = (h ^ records[k * stride + i]) * 16777619u;
    return h == 0 ? 1 : h;
}

// The file holds whole records whose questions give its key.
bool AnswersKeepTheirKey(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!kl::ReadWholeFile(path, bytes, kMaxAnswerFileSize) || bytes.size() < kAnswersHead ||
        (bytes.size() - kAnswersHead) % 8 != 0)
        return false;
    const uint32_t key = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return key == ListKey(bytes.data() + kAnswersHead, (bytes.size() - kAnswersHead) / 8, 8);
}

}  // namespace

bool ReadGiaListEntry(GIA_LIST_ENTRY& entry, kl::ByteReader& in) {
    entry.attributes = in.I32();
    entry.creation_low = in.U32();
    entry.creation_high = in.U32();
    entry.access_low = in.U32();
    entry.access_high = in.U32();
    entry.write_low = in.U32();
    entry.write_high = in.U32();
    entry.size_high = in.U32();
    entry.size_low = in.U32();
    entry.name = ReadShortText(in, kMaxListName);
    entry.short_name = ReadShortText(in, kMaxListShortName);
    return in.ok();
}

void WriteGiaListEntry(const GIA_LIST_ENTRY& entry, kl::ByteWriter& out) {
    out.I32(entry.attributes);
    for (uint32_t v : {entry.creation_low, entry.creation_high, entry.access_low, entry.access_high,
                       entry.write_low, entry.write_high, entry.size_high, entry.size_low})
        out.U32(v);
    WriteShortText(out, entry.name);
    WriteShortText(out, entry.short_name);
}

void SpriteManager::OpenLookupCache(const char* data_folder, bool editor) {
    CloseLookupCache();
    asked_.clear();
    previous_list_.clear();
    list_path_ = OsPathOfName(NameInFolder(data_folder, "listgia.lig").c_str());
    answer_path_ =
        OsPathOfName(NameInFolder(data_folder, editor ? "rizud.aac" : "rizud_game.aac").c_str());

    // A missing list is an empty one; an unreadable or damaged one makes the cache invalid.
    bool valid = true;
    std::error_code error;
    if (std::filesystem::exists(list_path_, error)) {
        std::vector<uint8_t> bytes;
        if (!kl::ReadWholeFile(list_path_, bytes, kMaxListFileSize)) {
            valid = false;
        } else {
            kl::ByteReader in(bytes);
            const int32_t count = in.I32();
            if (!in.ok() || count < 0 || static_cast<size_t>(count) > in.remaining() / kListEntryMinBytes) {
                valid = false;
            } else {
                for (int32_t k = 0; k < count; ++k) {
                    GIA_LIST_ENTRY entry;
                    if (!ReadGiaListEntry(entry, in)) {
                        valid = false;
                        break;
                    }
                    previous_list_.push_back(std::move(entry));
                }
            }
        }
    }

    const std::vector<std::string> names = kl::ListSpriteArchives(archive_folder_);
    kl::ByteWriter list;
    list.I32(static_cast<int32_t>(names.size()));
    listed_bytes_ = 0;
    listed_count_ = static_cast<int>(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        GIA_LIST_ENTRY entry;
        if (!MakeListEntry(archive_folder_, names[k], entry)) valid = false;
        WriteGiaListEntry(entry, list);
        listed_bytes_ += uint64_t(entry.size_high) << 32 | entry.size_low;
        if (k >= previous_list_.size() || !SameArchive(previous_list_[k], entry)) valid = false;
    }
    if (names.size() != previous_list_.size()) valid = false;
    if (!kl::WriteFileReplacing(list_path_, list.bytes().data(), list.size()))
        kl::ReportErrorLine(("Cannot write the sprite archive list " + list_path_).c_str());

    // A file of another look-up list is no fault: it is written anew without a line.
    if (valid && AnswersKeepTheirKey(answer_path_)) {
        answers_ = std::fopen(answer_path_.c_str(), "rb");
        if (answers_ && std::fseek(answers_, 4, SEEK_SET) != 0) CloseLookupCache();
    }
    if (!answers_) valid = false;
    if (!valid) {
        answers_ = std::fopen(answer_path_.c_str(), "wb");
        if (!answers_)
            kl::ReportErrorLine(("Cannot write the sprite lookup answers " + answer_path_).c_str());
    }
    cache_valid_ = valid;
    answers_reading_ = valid;
}

void SpriteManager::CloseLookupCache() {
    if (answers_ && !answers_reading_) {
        // The list is complete: its key goes in front.
        std::vector<uint8_t> questions(4 * asked_.size());
        for (size_t k = 0; k < asked_.size(); ++k) PutI32(&questions[4 * k], static_cast<int32_t>(asked_[k].first));
        uint8_t key[4];
        PutI32(key, static_cast<int32_t>(ListKey(questions.data(), asked_.size(), 4)));
        if (std::fseek(answers_, 0, SEEK_SET) == 0) std::fwrite(key, 1, sizeof key, answers_);
    }
    if (answers_) std::fclose(answers_);
    answers_ = nullptr;
    answers_reading_ = false;
}

bool SpriteManager::ReadCachedAnswer(uint32_t question, int32_t& answer) {
    if (!answers_ || !answers_reading_) return false;
    uint8_t b[8];
    if (std::fread(b, 1, sizeof b, answers_) != sizeof b) {
        // A short file: this start's lookups go on past it and are searched and written.
        SwitchAnswersToWriting();
        return false;
    }
    const uint32_t asked = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    const uint32_t value = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    if (asked != question) {
        SwitchAnswersToWriting();  // another look-up list from here on
        return false;
    }
    answer = static_cast<int32_t>(value);
    return true;
}

void SpriteManager::RecordAnswer(uint32_t question, int32_t answer) {
    asked_.emplace_back(question, answer);
    if (!answers_ || answers_reading_) return;
    uint8_t b[8];
    PutI32(b, static_cast<int32_t>(question));
    PutI32(b + 4, answer);
    std::fwrite(b, 1, sizeof b, answers_);
}

void SpriteManager::SwitchAnswersToWriting() {
    if (answers_) std::fclose(answers_);
    answers_reading_ = false;
    cache_valid_ = false;
    answers_ = answer_path_.empty() ? nullptr : std::fopen(answer_path_.c_str(), "wb");
    if (!answers_) {
        kl::ReportErrorLine(("Cannot write the sprite lookup answers " + answer_path_).c_str());
        return;
    }
    std::vector<uint8_t> bytes(kAnswersHead + 8 * asked_.size());  // key 0 until the list is complete
    for (int i = 0; i < 3; ++i) PutI32(&bytes[4 + 4 * i], counts_[i]);
    for (size_t k = 0; k < asked_.size(); ++k) {
        PutI32(&bytes[kAnswersHead + 8 * k], static_cast<int32_t>(asked_[k].first));
        PutI32(&bytes[kAnswersHead + 4 + 8 * k], asked_[k].second);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), answers_);
}

void SpriteManager::RemoveArchiveList() {
    if (!list_path_.empty()) std::remove(list_path_.c_str());
}
