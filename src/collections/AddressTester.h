#pragma once

#include "playback/engine/EngineConstants.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kes {

class Engine;
namespace engine {
class OpenCancel;
}

// The custom station editor's "测试播放源": opens an address on the audio
// engine on a worker thread (opened only, never played) and reports whether
// it could be opened. Each test first frees the stream of the previous one;
// the last stream stays open until the next test or until the tester is
// destroyed, which also cancels and waits for tests still running.
//
// finished() is delivered on the thread the tester lives on (the UI thread).
class AddressTester : public QObject {
    Q_OBJECT
public:
    explicit AddressTester(Engine &engine, QObject *parent = nullptr);
    ~AddressTester() override;

    void test(const QString &address);
    // The hint the test button shows for a result.
    static QString hint(bool ok);
    bool hasOpenStream() const { return m_stream.load() != 0; }

Q_SIGNALS:
    void finished(bool ok);

private:
    void run(const std::string &address, const std::shared_ptr<engine::OpenCancel> &cancel);

    Engine &m_engine;
    std::atomic<engine::Handle> m_stream{0};
    std::vector<std::thread> m_threads;
    std::vector<std::shared_ptr<engine::OpenCancel>> m_cancels;
};

} // namespace kes
