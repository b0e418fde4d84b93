#pragma once
// Packs the newest logs, the client's own log, its settings and the crash dumps into
// one ZIP archive in "<data folder>/Temp" and uploads it on a worker thread.
#include <string>
#include <vector>

// Start-up (forced = false: only after a crash, at most once per hour-ish throttle) and
// the classroom's request (forced = true). Crash dumps are deleted once packed.
void UploadLogs(const std::string& dataFolder, bool forced);
// The same with an explicit endpoint; an empty endpoint packs without uploading.
void UploadLogs(const std::string& dataFolder, bool forced, const std::string& endpoint);

// The first `count` plain files of a folder, oldest creation first (birth time, else
// modification time). Files with the same time count as one, the later listed wins.
std::vector<std::string> OldestFiles(const std::string& folder, std::size_t count);

// The throttle of automatic uploads: times are "%Y%m%d%H%M" read as numbers, so the
// difference is of those numbers, not of minutes.
bool IsLogUploadDue(long long now, long long last);

// The archive of up to 20 files under their base names in "<data folder>/Temp"; empty on
// failure. The client's own log, which its writer keeps open, goes in as a copy.
std::string MakeLogZip(const std::string& dataFolder, const std::vector<std::string>& files);
