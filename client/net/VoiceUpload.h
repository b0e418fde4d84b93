#pragma once
// Uploads a recorded voice message on a one-shot worker thread and posts the result to
// the classroom window as message 1133 / 0 with the task (a MsgPayload the message
// owns): i0 = the caller's value, s0 = the MP3 file, s1 = the uploaded address,
// s2 = the error text shown to the user.
#include "MsgPayload.h"
#include "WinTypes.h"

#include <memory>
#include <string>

// GUI thread; returns at once. `url` comes from VoiceUploadUrl.
void StartVoiceUpload(const std::string& localPath, int value, HWND window, const std::string& url);

// The endpoint plus "?p=" and the upload parameter; the endpoint follows the server
// environment the class was entered with (0 and 1 internal, 2 production, anything else none).
std::string VoiceUploadUrl(const std::string& uploadParam);

// Fills s1 (the address) or s2 (the error text) from the server's 200 answer (at most
// 511 bytes, zero-terminated).
void ReadVoiceUploadAnswer(const char* answer, MsgPayload& task);

// The worker: one synchronous POST, then the post of the task.
void DoUpLoadMp3(std::unique_ptr<MsgPayload> task, const std::string& url, HWND window);
