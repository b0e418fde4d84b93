/*
 * Drives PulseAudio's main loop by hand on the calling thread, so an asynchronous server
 * conversation becomes plain blocking calls. Connect must succeed before Run is given an operation
 * on Context(). Both advance through Iterate, which spends from one deadline fixed at
 * construction, so time used connecting is gone for later operations.
 */
#include "CPulseQuery.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

CPulseQuery::~CPulseQuery() {
  // The context goes before the loop, because it works through that loop's API. Either pointer is
  // null if Connect was not called or failed early.
  if (m_context) {
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
  }
  if (m_loop)
    pa_mainloop_free(m_loop);
}

bool CPulseQuery::Connect(std::string& error) {
  m_loop = pa_mainloop_new();
  m_context = m_loop ? pa_context_new(pa_mainloop_get_api(m_loop), "Lumora") : nullptr;
  if (!m_context) {
    error = "pa_context_new";
    return false;
  }
  // No autospawn: a missing server means there is no sound device to speak of.
  if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    error = std::string("pa_context_connect: ") + pa_strerror(pa_context_errno(m_context));
    return false;
  }
  // pa_context_connect only starts the connection; the state advances as the loop is iterated.
  for (;;) {
    pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_READY)
      return true;
    if (!PA_CONTEXT_IS_GOOD(state) || !Iterate()) {
      error = std::string("pa_context_connect: ") + pa_strerror(pa_context_errno(m_context));
      return false;
    }
  }
}

bool CPulseQuery::Run(pa_operation* operation) {
  if (!operation)
    return false;
  bool good = true;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
    if (!Iterate() || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
      good = false;
      break;
    }
  }
  if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
    pa_operation_cancel(operation);  // past the deadline: its callback must not run later
  // A cancelled operation is not DONE and so counts as failure.
  good = good && pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return good;
}

bool CPulseQuery::Iterate() {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(m_deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0)
    return false;
  // The timeout is in microseconds: at most 2,000,000, which fits an int.
  return pa_mainloop_prepare(m_loop, static_cast<int>(left.count())) >= 0 && pa_mainloop_poll(m_loop) >= 0 &&
         pa_mainloop_dispatch(m_loop) >= 0;
}
