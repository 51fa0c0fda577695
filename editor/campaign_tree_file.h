#pragma once
// The campaign tree in its files: the campaign file (".klc", data/campaign_file.h), the
// autosave "~.kls" of the same layout in the editor's work folder, and the maps (".klm") its
// worlds name.
//
// Where a map lies. Every map node knows the file that holds its map now
// (CAMPAIGN_TREE_NODE::mapFile): after an open the one beside the campaign file (the map folder,
// CurrentMapFolder, + world name + map id + ".klm"), after restoring the autosave the "~" copy in
// the work folder. A save writes a map when its mark for that kind of write is set (World's
// writeMapOnSave, writeMapIntoSavedGame) or when its file name changed (a rename, a save under a
// new path): the loaded map, or else a byte-exact copy of the file where it lies now. A map
// without a file to copy (never written, or missing on disk) is left out with a line in
// "error.log". Ids are drawn for maps that have none (DrawMapId), never reusing a file that
// exists or that another map of the tree names.
//
// A save is all or nothing: the maps first, then the campaign file, each through a temporary
// file and a rename. Only when all of it was written do the maps' new files, ids and marks stay,
// a map renamed or deleted in place loses its old file, and the map folder becomes the saved
// file's folder; on a failure the files this save made are removed again and the tree is as
// it was.
#include <string>

#include "editor/campaign_tree.h"
#include "engine/base/byte_io.h"

// The editor's own work folder (a system name ending in "/"): the data folder + "EditorWork/",
// made when missing; empty without a platform. The game's "autosave" folder is not used: the
// game's saved games keep "~" map copies of the same names there.
std::string GetEditorWorkFolder();
inline constexpr const char* kAutosaveFileName = "~.kls";
// Deletes the work folder's "~" files (the autosave and its map copies). The exit does it, so
// only an exit that never got there leaves an autosave for the next start.
void EmptyEditorWorkFolder();

// The folder the tree's maps lie in (of the last read or write, without a closing separator),
// and whether they are the work folder's copies (the autosave was restored and not saved since).
extern std::string PreviousMapFolder;
extern bool MapsInWorkFolder;

// Reads node records until the closing byte into `into` (empty, its `types` set): campaigns,
// missions on `into.types` and maps attached to the mission above them, with their labels and
// selected pictures as read. False, with a line naming file_name (none: no line), when the file
// ends early, holds an unknown kind or a body that does not fit, or a node without its parent:
// a campaign's mission (top-level byte 0) that follows no campaign or follows a single mission,
// a map that follows no mission or stands at the top level. The maps' files are not set.
bool ReadCampaignTree(kl::ByteReader& in, bool autosave, const String& file_name, CampaignTree& into);

// Reads the campaign file (an OS path), or with `autosave` the work folder's "~.kls", into a
// new tree that replaces the tree's nodes only when it read whole; false otherwise (nothing
// changes; a line in "error.log" says why, except for a missing autosave). An open makes the
// file's folder the map folder; either clears the selection and the map-active flag. After
// the autosave the maps are its copies (MapsInWorkFolder); the caller marks the document.
bool ReadCampaignFile(CampaignTree& tree, const std::string& os_path, bool autosave);

// The node records of the tree (headers and bodies) and the closing byte, in walk order.
// Writes no map files, clears no marks. False when the tree's shape cannot be written or a
// text was too long to store.
bool WriteCampaignTree(CampaignTree& tree, kl::ByteWriter& out, bool autosave);

// Saves the tree (see above): with `autosave` into the work folder's "~.kls" (the path is
// not used), else to the OS path; `new_path` when that is not the document's path: every map
// is written again, under a new id unless the maps are the autosave's copies. False when
// anything could not be written.
bool WriteCampaignFile(CampaignTree& tree, const std::string& os_path, bool new_path, bool autosave);
