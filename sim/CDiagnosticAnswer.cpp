/*
 * Builds the text replies to diagnostic requests from figures the caller has gathered. Answer
 * picks a layout by request code and fills it through the helpers before it, which do no measuring
 * themselves. RoundTrip is the one real measurement: the caller takes it first and passes it in,
 * in microseconds, and its -1 for failure ends up in the text as an unknown time.
 */
#include "CDiagnosticAnswer.h"

#include <cstdio>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

std::string Milliseconds(int microseconds) {
  // 1500 gives "1.50 ms"; a negative value is the mark for not measured, never a time.
  if (microseconds < 0)
    return "未知";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", microseconds / 1000.0);
  return text;
}

std::string Gateway(const CDiagnosticAnswer::Measures& m) {
  return "127.0.0.1:" + std::to_string(m.roomPort) + "/media";
}

std::string Streams(const CDiagnosticAnswer::Measures& m) {
  // A round trip covers both directions, so the one figure serves the upstream and the downstream
  // line.
  std::string rtt = Milliseconds(m.rttMicroseconds);
  return "上行: " + Gateway(m) + " 往返 " + rtt + "\n下行: " + Gateway(m) + " 往返 " + rtt;
}

std::string DocServers(const CDiagnosticAnswer::Measures& m) {
  std::string text = "文档服务器测速:";
  if (!m.docServers.is_array() || m.docServers.empty())
    return text + "\n尚无测速结果";
  for (const auto& server : m.docServers) {
    // value() throws on anything but an object, so other entries are passed over.
    if (!server.is_object())
      continue;
    // The client reports how long its test download took, in milliseconds (1000000: no answer).
    int rate = server.value("rate", 0);
    // A rate of 250 prints "250 ms"; 0, which also stands for a missing rate, and 1000000 both
    // print as unavailable.
    bool measured = rate > 0 && rate < 1000000;
    text += "\n" + server.value("host", std::string("?")) + ":" + std::to_string(server.value("port", 0)) + " " +
            (measured ? std::to_string(rate) + " ms" : std::string("不可用"));
  }
  return text;
}

std::string Devices(const CDiagnosticAnswer::Measures& m) {
  // A member that is still null reads as both devices off.
  bool cam = m.member.is_object() && m.member.value("cam", false);
  bool mic = m.member.is_object() && m.member.value("mic", false);
  return std::string("摄像头: ") + (cam ? "已打开" : "未打开") + "\n麦克风: " + (mic ? "已打开" : "未打开");
}

}  // namespace

nlohmann::json CDiagnosticAnswer::Answer(int code, const Measures& m) {
  std::string rtt = Milliseconds(m.rttMicroseconds);
  switch (code) {
    case 1:
      return {{"event", 37}, {"i", {1}}, {"s", {"媒体网关: " + Gateway(m) + "\n往返时间: " + rtt}}};
    case 2:
      return {{"event", 37},
              {"i", {2}},
              {"s", {"房间连接: 127.0.0.1:" + std::to_string(m.roomPort) + "\n往返时间: " + rtt, "",
                     "127.0.0.1:" + std::to_string(m.roomPort) + "/proxy", Gateway(m) + " (" + rtt + ")"}}};
    case 3: return {{"event", 37}, {"i", {3}}, {"s", {Devices(m)}}};
    case 4: return {{"event", 37}, {"i", {1}}, {"s", {DocServers(m)}}};
    case 5: return {{"event", 37}, {"i", {1}}, {"s", {"已切换下行线路\n" + Streams(m)}}};
    case 6: return {{"event", 37}, {"i", {1}}, {"s", {"已切换上行线路\n" + Streams(m)}}};
    case 7: return {{"event", 37}, {"i", {7}}, {"s", {"连接池:\n" + Streams(m)}}};
    default:
      return {{"event", 37}, {"i", {1}}, {"s", {"未知的诊断请求 " + std::to_string(code)}}};
  }
}

int CDiagnosticAnswer::RoundTrip(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
    return -1;
  return static_cast<int>(info.tcpi_rtt);
}
