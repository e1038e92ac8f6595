/*
 * Tests stream addresses on worker threads, one std::thread per call to test, each with a cancel
 * object whose ownership is shared with the tester so the destructor can abort opens still
 * waiting. The open stream lives in an atomic handle that each worker swaps: a test frees what is
 * stored when it starts and then stores its own result, freeing any stream another test stored
 * meanwhile. Results return to the tester's thread through a queued call that emits finished.
 */
#include "collections/AddressTester.h"

#include "playback/engine/Engine.h"
#include "playback/engine/OpenCancel.h"

namespace kes {

AddressTester::AddressTester(Engine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

AddressTester::~AddressTester()
{
    // Cancelling every test first keeps the joins below from waiting out slow network opens.
    for (const auto &cancel : m_cancels)
        cancel->cancel();
    for (std::thread &thread : m_threads)
        thread.join();
    // Exchanging with 0 ensures the last stream is freed exactly once.
    if (const engine::Handle stream = m_stream.exchange(0))
        m_engine.freeStream(stream);
}

QString AddressTester::hint(bool ok)
{
    return ok ? QStringLiteral("恭喜你,当前电台没问题哦。") : QStringLiteral("当前电台可能失效,请联系作者。");
}

void AddressTester::test(const QString &address)
{
    auto cancel = std::make_shared<engine::OpenCancel>();
    m_cancels.push_back(cancel);
    // The worker captures this, so it must end before the tester is destroyed, which the join in
    // the destructor provides.
    m_threads.emplace_back([this, url = address.toStdString(), cancel] { run(url, cancel); });
}

void AddressTester::run(const std::string &address, const std::shared_ptr<engine::OpenCancel> &cancel)
{
    if (const engine::Handle previous = m_stream.exchange(0))
        m_engine.freeStream(previous);
    Engine::OpenParams params = m_engine.openParams();
    params.cancel = cancel;
    const std::uint32_t flags = engine::FlagUnicode | engine::NetStreamFlags;
    const engine::Handle stream = m_engine.openUrl(address, flags, Engine::UrlKind::Auto, params);
    if (stream != 0) {
        // A test started meanwhile may have stored its stream: keep the newest.
        if (const engine::Handle older = m_stream.exchange(stream))
            m_engine.freeStream(older);
    }
    const bool ok = stream != 0;
    QMetaObject::invokeMethod(
        this, [this, ok] { Q_EMIT finished(ok); }, Qt::QueuedConnection);
}

} // namespace kes
