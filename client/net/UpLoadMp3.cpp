/*
 * Reads the window and parameter on the calling thread, so the worker needs no session data.
 */
#include "UpLoadMp3.h"

#include "CData.h"
#include "VoiceUpload.h"

void UpLoadMp3(const std::string& localPath, int value) {
  CData& data = CData::Instance();
  StartVoiceUpload(localPath, value, data.GetWindow(), VoiceUploadUrl(data.GetUploadParam()));
}
