/*
 * Keeps one PulseAudio context on a threaded main loop and answers blocking queries about the
 * server's sinks. The constructor connects and waits until the context is ready; that result is
 * cached, and each query returns empty when it is false. A query takes the main-loop lock and
 * starts an asynchronous operation whose callback fills a stack object and signals. The caller
 * then blocks in finish() until the callback sets its flag; waiting releases the lock so the event
 * thread can run the callback.
 */
#include "playback/engine/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace kes::engine {

namespace {

// Filled by the sink-list callback on the event thread while the caller waits; connection lets the
// callback wake that caller.
struct SinkQuery {
    PulseConnection *connection;
    std::vector<PulseConnection::Sink> sinks;
    bool done = false;
};

struct ServerQuery {
    PulseConnection *connection;
    std::string defaultSink;
    bool done = false;
};

// Any context state change wakes the waiter in connect(), which then reads the state again itself.
void onContextState(pa_context *, void *userdata)
{
    static_cast<PulseConnection *>(userdata)->signal();
}

} // namespace

PulseConnection::PulseConnection(const std::string &appName, const std::string &iconName)
    : appName_(appName)
    , iconName_(iconName)
{
    // A failed connect leaves ready_ false rather than throwing; whatever was already built is
    // freed by the destructor.
    ready_ = connect();
}

PulseConnection::~PulseConnection()
{
    // The event thread is stopped first so no callback runs while the context is torn down.
    if (mainloop_)
        pa_threaded_mainloop_stop(mainloop_);
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (mainloop_)
        pa_threaded_mainloop_free(mainloop_);
}

bool PulseConnection::connect()
{
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_)
        return false;
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, appName_.c_str());
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, iconName_.c_str());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_), appName_.c_str(), props);
    pa_proplist_free(props);
    if (!context_)
        return false;
    pa_context_set_state_callback(context_, &onContextState, this);
    // With no autospawn, a missing server makes the connect fail or the state turn bad instead of
    // starting one.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    if (pa_threaded_mainloop_start(mainloop_) < 0)
        return false;
    lock();
    bool ok = false;
    // Loops under the lock until the state is READY or leaves the good states; each wait() sleeps
    // until onContextState signals.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            ok = true;
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state))
            break;
        wait();
    }
    unlock();
    return ok;
}

void PulseConnection::lock()
{
    pa_threaded_mainloop_lock(mainloop_);
}
void PulseConnection::unlock()
{
    pa_threaded_mainloop_unlock(mainloop_);
}
void PulseConnection::wait()
{
    pa_threaded_mainloop_wait(mainloop_);
}
void PulseConnection::signal()
{
    pa_threaded_mainloop_signal(mainloop_, 0);
}

void PulseConnection::finish(pa_operation *op, const bool &done)
{
    // Also stops waiting if the context drops, since the callback may then never come; a null op
    // means the request was never sent.
    while (op && !done && pa_context_get_state(context_) == PA_CONTEXT_READY)
        wait();
    if (!op)
        return;
    // The connection failed before the answer: the callback must never run
    // later, on a query that no longer exists.
    if (!done)
        pa_operation_cancel(op);
    pa_operation_unref(op);
}

std::vector<PulseConnection::Sink> PulseConnection::sinks()
{
    if (!ready_)
        return {};
    SinkQuery query{this, {}, false};
    lock();
    pa_operation *op = pa_context_get_sink_info_list(
        context_,
        [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
            auto *q = static_cast<SinkQuery *>(userdata);
            // Any nonzero eol ends the list, so done is set on completion and on error alike.
            if (eol) {
                q->done = true;
                q->connection->signal();
                return;
            }
            q->sinks.push_back({info->name ? info->name : "", info->description ? info->description : ""});
        },
        &query);
    finish(op, query.done);
    unlock();
    return query.sinks;
}

std::string PulseConnection::defaultSinkName()
{
    if (!ready_)
        return {};
    ServerQuery query{this, {}, false};
    lock();
    pa_operation *op = pa_context_get_server_info(
        context_,
        [](pa_context *, const pa_server_info *info, void *userdata) {
            auto *q = static_cast<ServerQuery *>(userdata);
            // info is null when the request failed, and the name then stays empty.
            if (info && info->default_sink_name)
                q->defaultSink = info->default_sink_name;
            q->done = true;
            q->connection->signal();
        },
        &query);
    finish(op, query.done);
    unlock();
    return query.defaultSink;
}

} // namespace kes::engine
