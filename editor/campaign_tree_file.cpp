/*
 * Reads a campaign file into a tree and saves a tree together with its map files, either beside
 * the campaign file or as an autosave in the work folder. Reading fills a separate tree through
 * the callbacks given to WalkCampaignFile and swaps it in only when the walk ended well. Saving
 * runs as one TreeSave, which writes the maps first, then the campaign file, and deletes files no
 * longer named only after that. When a step fails, ids and marks go back to what they were before
 * the save.
 */
#include "editor/campaign_tree_file.h"

#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "editor/editor_selection.h"
#include "editor/tree_commands.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/os_path.h"
#include "engine/platform/platform.h"
#include "map/world_file.h"

std::string PreviousMapFolder;
// Set by reading an autosave, cleared by a normal read or a finished normal save. While it is set,
// a save under a new path lets the maps keep their ids.
bool MapsInWorkFolder = false;

namespace {

using Node = CAMPAIGN_TREE_NODE;

constexpr const char* kWorkFolderName = "EditorWork";
// The maps lie beside the campaign file, so it holds only the tree's headers and bodies.
constexpr size_t kMaxCampaignFileSize = size_t(64) << 20;

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A failed query counts as "does not exist", since the error_code form answers false instead of
// throwing.
bool FileExists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(OsPathOfName(name.c_str()), error);
}

void RemoveFile(const std::string& name) {
    std::error_code error;
    std::filesystem::remove(OsPathOfName(name.c_str()), error);
}

// The size test keeps a lone "/" whole; "work/" becomes "work".
std::string WithoutSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// The folder of an OS path as a system name, without its closing separator.
std::string FolderOf(const std::string& os_path) {
    return kl::OsPathToText(std::filesystem::path(os_path).parent_path().string());
}

// This is a plain text prefix test, so the folder must end in its separator: "work" would also
// match "workshop/a.klm". The name from GetEditorWorkFolder does end in one.
bool InFolder(const std::string& file, const std::string& folder) {
    return !folder.empty() && file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0;
}

// The map's file for a write: `folder` + world name + id + ".klm", or the work folder's "~"
// copy; empty for a map without a size or whose name cannot name a file.
std::string MapFileFor(const World& world, const std::string& folder, bool work_copy) {
    if (world.rows <= 0 || world.columns <= 0 || !IsMapFileName(world.name.view())) return {};
    return MapFilePath(folder, world.name.view(), world.mapId, work_copy);
}

}  // namespace

// Creates the folder when it is missing. An empty answer means there is no platform yet or the
// folder cannot be made, and callers must test for it. The closing "/" lets them append a file
// name directly.
std::string GetEditorWorkFolder() {
    if (!CurrentPlatform) return {};
    const std::string folder = NameInFolder(CurrentPlatform->GetDataFolder(), kWorkFolderName) + "/";
    const std::string os = OsPathOfName(folder.c_str());
    std::error_code error;
    if (!std::filesystem::is_directory(os, error) && !kl::CreateOsFolderPath(os)) return {};
    return folder;
}

void EmptyEditorWorkFolder() {
    const std::string folder = GetEditorWorkFolder();
    if (folder.empty()) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(OsPathOfName(folder.c_str()), error)) {
        const std::string name = entry.path().filename().string();
        // Subfolders and files without the leading "~" stay.
        if (name.starts_with("~") && entry.is_regular_file(error)) std::filesystem::remove(entry.path(), error);
    }
}

// The file is a flat list, so a node's place follows from the last campaign and mission read. For
// campaign A, mission B, map C, top-level mission D, map E: B goes below A, C below B, D to the
// top level and E below D. A further mission without the top-level byte would then be refused,
// because D ended campaign A.
bool ReadCampaignTree(kl::ByteReader& in, bool autosave, const String& file_name, CampaignTree& into) {
    Node* campaign = nullptr;  // the campaign whose missions may follow
    Node* mission = nullptr;   // the mission whose maps may follow
    bool orphan = false;
    auto refuse = [&](const CAMPAIGN_NODE_HEADER& header, const char* what, const char* missing) {
        // Remembered apart from the walk's own result, so that a refused node fails the read
        // however the walk ends. An empty file name only silences the message.
        orphan = true;
        if (!file_name.IsEmpty())
            Report("Campaign file " + Quoted(file_name.view()) + ": " + what + " " + Quoted(header.label.view()) +
                   " has no " + missing + " before it; the file is not read");
    };
    CAMPAIGN_WALK walk;
    walk.fileName = file_name;
    walk.makeRecord = [&](const CAMPAIGN_NODE_HEADER& header) -> std::unique_ptr<CMW> {
        switch (header.kind) {
            case kCampaignNodeCampaign: return std::make_unique<Company>();
            case kCampaignNodeMission:
                if (!header.topLevel && !campaign) {
                    refuse(header, "mission", "campaign");
                    return nullptr;
                }
                return std::make_unique<Mission>(into.types);
            default: {
                if (header.topLevel || !mission) {
                    refuse(header, "map", "mission");
                    return nullptr;
                }
                // Attached as read: its number is the file's, and the mission's count of
                // numbers stays as the file has it.
                auto world = std::make_unique<World>(nullptr);
                world->owner = mission->MissionRecord();
                ++world->owner->worldCount;
                return world;
            }
        }
    };
    walk.visit = [&](const CAMPAIGN_NODE& read, std::unique_ptr<CMW>& owned) {
        auto node = std::make_unique<Node>();
        node->header = read.header;
        node->record = std::move(owned);
        Node* parent = nullptr;
        switch (read.header.kind) {
            case kCampaignNodeCampaign:
                campaign = into.Append(nullptr, std::move(node));
                // A map right after a campaign must not land in the last mission of the campaign
                // before it.
                mission = nullptr;
                break;
            case kCampaignNodeMission:
                if (read.header.topLevel)
                    campaign = nullptr;  // a single mission ends the campaign before it
                else
                    parent = campaign;
                mission = into.Append(parent, std::move(node));
                break;
            default: {
                World* world = node->WorldRecord();
                // The walk reads every body as for a campaign file; the autosave's marks differ.
                world->writeMapOnSave = autosave ? 1 : 0;
                world->writeMapIntoSavedGame = autosave ? 0 : 1;
                into.Append(mission, std::move(node));
                break;
            }
        }
        return true;
    };
    const CAMPAIGN_WALK_RESULT result = WalkCampaignFile(in, walk);
    // On failure the target tree may already hold some nodes, so the caller should pass one it can
    // throw away.
    return !orphan && result.end == CampaignWalkEnd::kEndByte;
}

bool ReadCampaignFile(CampaignTree& tree, const std::string& os_path, bool autosave) {
    std::string file = os_path;
    std::string folder;
    const std::string work = autosave ? GetEditorWorkFolder() : std::string();
    if (autosave) {
        if (work.empty()) return false;
        // The autosave has a fixed place, so the path passed in is not used.
        file = OsPathOfName((work + kAutosaveFileName).c_str());
        std::error_code error;
        if (!std::filesystem::exists(file, error)) return false;
    } else {
        folder = FolderOf(os_path);
    }
    const String name(kl::OsPathToText(file));
    std::vector<uint8_t> bytes;
    if (!kl::ReadWholeFile(file, bytes, kMaxCampaignFileSize)) {
        Report("Campaign file " + Quoted(name.view()) + " cannot be read");
        return false;
    }
    CampaignTree read;
    // ReadCampaignTree builds the missions on the type list of the tree it fills, so this must be
    // set before the call.
    read.types = tree.types;
    kl::ByteReader in(bytes);
    if (!ReadCampaignTree(in, autosave, name, read)) return false;
    for (Node* node : read.AllNodes()) {
        const World* world = node->WorldRecord();
        if (!world) continue;
        node->mapFile = MapFileFor(*world, autosave ? work : folder, autosave);
        // The work copy is both the map's present file and its autosave copy. A later normal save
        // can therefore copy the map from there without loading it.
        if (autosave) node->autosaveFile = node->mapFile;
    }
    // The old nodes, selection and pending deletions move into `read` and go with it at the
    // return.
    tree.Swap(read);
    SelectCampaignNode(tree, nullptr);
    // These globals may still point at the old records, which live until `read` is destroyed, so
    // they are cleared before that.
    MapActive = false;
    CurrentCampaign = nullptr;
    CurrentMission = ShownMission = nullptr;
    CurrentWorld = nullptr;
    if (autosave) {
        MapsInWorkFolder = true;
        // FolderOf gives names without a closing separator, so the work folder's is cut to the
        // same form.
        PreviousMapFolder = WithoutSeparator(work);
    } else {
        CurrentMapFolder = folder;
        PreviousMapFolder = folder;
        MapsInWorkFolder = false;
    }
    return true;
}

bool WriteCampaignTree(CampaignTree& tree, kl::ByteWriter& out, bool autosave) {
    CampaignFileWriter writer;
    tree.StartTreeWalk();
    bool placed = true;
    while (Node* node = tree.NextTreeItem()) {
        switch (node->Kind()) {
            // The call stands before `&& placed`, so that each node is still handed to the writer
            // after an earlier one failed, and one failure is enough to refuse the tree.
            case kCampaignNodeCampaign: placed = writer.AddCampaign(*node->CampaignRecord(), &node->header) && placed; break;
            case kCampaignNodeMission:
                placed = (node->parent ? writer.AddMission(*node->MissionRecord(), &node->header)
                                       : writer.AddSingleMission(*node->MissionRecord(), &node->header)) &&
                         placed;
                break;
            default: placed = writer.AddWorld(*node->WorldRecord(), &node->header) && placed; break;
        }
    }
    if (!placed) return false;
    return writer.Write(out, autosave);
}

namespace {

// One save, undone unless it finishes.
class TreeSave {
public:
    TreeSave(CampaignTree& tree, bool new_path, bool autosave, std::string folder)
        : tree_(tree), new_path_(new_path), autosave_(autosave), folder_(std::move(folder)) {}

    bool Run(const std::string& file) {
        // Taken before anything changes, because Undo restores ids and marks from this list. It
        // holds each map of the tree, including those that will not be written.
        for (Node* node : tree_.AllNodes())
            if (World* world = node->WorldRecord()) worlds_.push_back({node, world->mapId, world->writeMapOnSave,
                                                                       world->writeMapIntoSavedGame});
        if (new_path_ && !autosave_) {
            for (const KEPT& kept : worlds_) {
                World& world = *kept.node->WorldRecord();
                // Under a new path no map may be skipped as unchanged, so each is marked as due,
                // for the next autosave as well.
                world.writeMapOnSave = world.writeMapIntoSavedGame = 1;
                // Id 0 makes WriteMap draw a fresh one.
                if (!MapsInWorkFolder) world.mapId = 0;
            }
        }
        // All present names are claimed before the first write; otherwise an early map could take
        // the name of one that comes later in the tree.
        for (const KEPT& kept : worlds_) Claim(CurrentFile(*kept.node), kept.node);
        for (const KEPT& kept : worlds_)
            if (!WriteMap(*kept.node)) return Undo();
        // The maps are written: the records' own map step must not run again.
        for (const KEPT& kept : worlds_) Mark(*kept.node->WorldRecord()) = 0;
        kl::ByteWriter out;
        if (!WriteCampaignTree(tree_, out, autosave_)) {
            Report("Campaign file " + Quoted(kl::OsPathToText(file)) + ": the tree cannot be written");
            return Undo();
        }
        // Until this succeeds, the campaign file on disk still names the old maps, so no old map
        // file is deleted before Commit.
        if (!kl::WriteFileReplacing(file, out.bytes().data(), out.size())) {
            Report("Campaign file " + Quoted(kl::OsPathToText(file)) + " cannot be written");
            return Undo();
        }
        Commit();
        return true;
    }

private:
    struct KEPT {
        Node* node;
        int32_t mapId;
        uint8_t onSave, intoSaved;
    };
    struct WRITTEN {
        Node* node;
        std::string file;
        bool made;  // the file did not exist before this save
    };

    // A save clears only its own mark: a map just autosaved stays due for the next normal save.
    uint8_t& Mark(World& world) const { return autosave_ ? world.writeMapIntoSavedGame : world.writeMapOnSave; }
    // Returns a reference because Commit stores the new name through it.
    std::string& CurrentFile(Node& node) const { return autosave_ ? node.autosaveFile : node.mapFile; }

    void Claim(const std::string& file, const Node* node) {
        if (!file.empty()) claimed_.emplace(file, node);
    }
    // Some other map names the file now or is about to.
    bool ClaimedByOther(const std::string& file, const Node* node) const {
        const auto [first, last] = claimed_.equal_range(file);
        for (auto it = first; it != last; ++it)
            if (it->second != node) return true;
        return false;
    }

    // Writes one map if it is due and notes it for Undo and Commit; false stops the save. Say a
    // map "Hill" with id 5 was renamed "Dale". The target, built from "Dale" and 5, differs from
    // the current file, so the map is due even without a mark. If that target belongs to another
    // map or already exists, a new id is drawn. After a save in place, Commit removes the "Hill"
    // file.
    bool WriteMap(Node& node) {
        World& world = *node.WorldRecord();
        if (world.rows <= 0 || world.columns <= 0) return true;
        const std::string name(world.name.view());
        if (!IsMapFileName(name)) {
            // A map that is not loaded can be left out, but one held in memory would lose its
            // content, so the save fails instead.
            if (!world.map) {
                Report("Map " + Quoted(name) + " cannot name a file; it is left out");
                return true;
            }
            Report("Map " + Quoted(name) + " cannot name a file");
            return false;
        }
        const std::string& current = CurrentFile(node);
        auto taken = [&](int32_t id) {
            const std::string file = MapFilePath(folder_, name, id, autosave_);
            // The map's own present file never counts as taken, so an unchanged name is written
            // over in place.
            return file != current && (ClaimedByOther(file, &node) || FileExists(file));
        };
        std::string target = world.mapId != 0 ? MapFilePath(folder_, name, world.mapId, autosave_) : std::string();
        // A changed name, id or folder makes the map due even when its content is not marked.
        const bool due = Mark(world) != 0 || target != current;
        if (!due) return true;
        if (world.mapId == 0 || taken(world.mapId)) {
            world.mapId = DrawMapId(taken);
            // DrawMapId answers 0 when it finds no free id, the same value that stands for a map
            // without one.
            if (world.mapId == 0) {
                Report("Map " + Quoted(name) + ": every map id is taken");
                return false;
            }
            target = MapFilePath(folder_, name, world.mapId, autosave_);
        }
        // Claimed at once, so that the maps after this one cannot choose the same file.
        Claim(target, &node);
        // Must be asked before the write, since afterwards the file exists either way. Undo
        // removes only files that this save made.
        const bool made = !FileExists(target);
        if (world.map && world.map->layer) {
            if (!WriteMapFile(target, *world.map)) return false;
        } else {
            // The map lies in its file: the last save's, or the autosave's copy.
            const std::string& source = node.mapFile.empty() ? node.autosaveFile : node.mapFile;
            if (source.empty() || !FileExists(source)) {
                Report("Map " + Quoted(name) + ": no file holds it (" + source + "); it is left out");
                // Commit still gives the node this name, while Undo has no file to remove for it.
                written_.push_back({&node, target, false});
                return true;
            }
            SourceMapPath = source;
            // When source and target are the same file, the map already lies where it should and
            // nothing is copied.
            if (source != target && !CopyWorldMapFile(source, target, true)) return false;
        }
        written_.push_back({&node, target, made});
        return true;
    }

    // The nodes' file names need no restoring, because only Commit changes them. Returns false so
    // that callers can return its result directly.
    bool Undo() {
        for (const WRITTEN& w : written_)
            if (w.made) RemoveFile(w.file);
        for (const KEPT& kept : worlds_) {
            World& world = *kept.node->WorldRecord();
            world.mapId = kept.mapId;
            world.writeMapOnSave = kept.onSave;
            world.writeMapIntoSavedGame = kept.intoSaved;
        }
        return false;
    }

    // Runs once the campaign file is written. It moves the nodes to their new files, then sorts
    // out the files left behind, together with those of maps deleted from the tree since.
    void Commit() {
        std::vector<std::string> moved;
        for (const WRITTEN& w : written_) {
            std::string& current = CurrentFile(*w.node);
            if (!current.empty() && current != w.file) moved.push_back(current);
            current = w.file;
        }
        // A file no map names any more goes where the file just written replaced the one
        // that named it: a campaign file saved in place, or the autosave.
        std::set<std::string> named;
        // Both names count. After an autosave was read, mapFile and autosaveFile are the same work
        // copy; a normal save moves mapFile away, but autosaveFile still names the copy, so it
        // stays.
        for (const KEPT& kept : worlds_) {
            named.insert(kept.node->mapFile);
            named.insert(kept.node->autosaveFile);
        }
        const std::string work = GetEditorWorkFolder();
        auto replaced_here = [&](const std::string& file) {
            // An autosave removes only files in the work folder, a save in place only files
            // outside it, and a save under a new path none. A deleted map's file beside the
            // campaign therefore stays pending through an autosave until the next save in place.
            return autosave_ ? InFolder(file, work) : !new_path_ && !InFolder(file, work);
        };
        std::vector<std::string>& pending = tree_.PendingDeletions();
        moved.insert(moved.end(), pending.begin(), pending.end());
        std::vector<std::string> kept_pending;
        for (const std::string& file : moved) {
            if (named.count(file)) continue;
            if (replaced_here(file))
                RemoveFile(file);
            else if (autosave_ || !new_path_)
                kept_pending.push_back(file);
        }
        // Under a new path the old campaign file keeps naming its maps: none of them goes.
        pending = std::move(kept_pending);
        // An autosave leaves the folder globals alone, because the campaign itself has not moved.
        if (!autosave_) {
            CurrentMapFolder = folder_;
            PreviousMapFolder = folder_;
            MapsInWorkFolder = false;
        }
    }

    CampaignTree& tree_;
    const bool new_path_;
    const bool autosave_;
    const std::string folder_;
    std::vector<KEPT> worlds_;
    std::vector<WRITTEN> written_;
    std::multimap<std::string, const Node*> claimed_;
};

}  // namespace

// An autosave ignores both the path and `new_path`. Each call makes its own TreeSave, since Run
// only adds to the object's lists and claims and never empties them.
bool WriteCampaignFile(CampaignTree& tree, const std::string& os_path, bool new_path, bool autosave) {
    if (autosave) {
        const std::string work = GetEditorWorkFolder();
        if (work.empty()) return false;
        return TreeSave(tree, false, true, work).Run(OsPathOfName((work + kAutosaveFileName).c_str()));
    }
    return TreeSave(tree, new_path, false, FolderOf(os_path)).Run(os_path);
}
