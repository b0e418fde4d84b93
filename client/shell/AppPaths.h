#pragma once
// Where the client keeps its files. Every path is UTF-8 and joined with "/".
#include <string>

// The per-user data folder, $XDG_DATA_HOME/LumoraStu (default ~/.local/share/LumoraStu).
// Its first call copies the install template when the folder is missing and reads the
// server environment from the settings; later calls only return the cached path.
const std::string& GetDataFolder();

// The folder of the running executable, without a trailing "/".
const std::string& GetProgramFolder();

// The running executable's file name.
const std::string& GetProgramName();

// <program folder>/LumoraStu: the install template and the settings mirror.
std::string GetInstallDataFolder();

// $XDG_DATA_HOME/Lumora, shared with the sibling installation (update settings).
std::string GetUpdateDataFolder();

// $XDG_CONFIG_HOME (default ~/.config).
std::string GetConfigHome();

// $XDG_RUNTIME_DIR when set, else the data folder: the home of the single-instance lock
// and socket.
std::string GetRuntimeFolder();
