#pragma once
// Packs the newest logs, the client's own log, its settings and the crash dumps into
// one ZIP archive in "<data folder>/Temp" and uploads it on a worker thread.
#include <string>
#include <vector>

// Start-up (forced = false: only when crash dumps exist and UploadLogTime allows it) and
// the classroom's request (forced = true). Every crash dump is deleted once the oldest
// four are packed.
void UploadLogs(const std::string& dataFolder, bool forced);
// The same with an explicit endpoint; an empty endpoint packs without uploading.
void UploadLogs(const std::string& dataFolder, bool forced, const std::string& endpoint);

// The plain files of a folder, oldest creation first (birth time, else modification
// time); files born in the same clock tick keep their name order, none is dropped.
std::vector<std::string> FilesByCreation(const std::string& folder);
// The first `count` of them.
std::vector<std::string> OldestFiles(const std::string& folder, std::size_t count);

// The throttle of automatic uploads: times are "%Y%m%d%H%M" read as numbers, so the
// difference is of those numbers, not of minutes.
bool IsLogUploadDue(long long now, long long last);

// The archive of up to 20 files under their base names in "<data folder>/Temp"; empty on
// failure. The client's own log, which its writer keeps open, goes in as a copy.
std::string MakeLogZip(const std::string& dataFolder, const std::vector<std::string>& files);
