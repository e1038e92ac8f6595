#pragma once

#include "collections/ImportByName.h"
#include "net/TransferTask.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace kes {

class Services;
class StationTable;

// The shared favourites list that the product web site publishes (sc.cds
// under "/uSeR/cn/" + the support mailbox) and the status panel's
// recommendation label that offers it: merged by name on a left press,
// previewed on a right press. The latest copy is kept as sc.cds in the user
// data folder; an answer other than 200 leaves it in place, and it is what
// gets merged or previewed then.
//
// The requests run on a worker; the merge and the messages happen on the
// thread that owns this object (the UI thread).
class SharedFavourites : public QObject {
    Q_OBJECT
public:
    // What a press on the recommendation label does.
    enum class PressAction {
        Nothing,
        SynchroniseShared, // left press on "共享收藏夹"
        PreviewShared,     // right press on "共享收藏夹"
        PlayStation,       // left press on a station name
    };

    // The label text that offers the shared list.
    static QString sharedLabelText() { return QStringLiteral("共享收藏夹"); }
    // The label's hint when the mouse enters it: the shared list's two
    // actions naming the recommender, or else the news file's genre text.
    static QString labelHint(const QString &labelText, const QString &recommender, const QString &genre);
    static PressAction pressAction(const QString &labelText, Qt::MouseButton button);

    static QString localCopy();
    // The shared list's web address; invalid when the site or the support
    // mailbox is not configured (or the mailbox is not an address).
    static QUrl listUrl(const Services &services);
    static ImportByName::Parameters synchronisationParameters();

    explicit SharedFavourites(StationTable &table, QObject *parent = nullptr);
    ~SharedFavourites() override;

    // Selects the first tree node with this text (the main window sets it).
    std::function<void(const QString &nodeText)> goToNode;
    // Plays a station by name (the playback commands' play by name).
    std::function<void(const QString &name)> playByName;

    // A press on the label showing `labelText`.
    void press(const QString &labelText, Qt::MouseButton button);
    // Fetch and merge; false when it did not start (busy, or the failure
    // message when no address is configured).
    bool synchronise();
    // Fetch, then previewReady() unless the network failed.
    bool previewShared();
    bool isBusy() const { return m_task.isRunning(); }

Q_SIGNALS:
    void started();
    // The synchronisation ended (its balloon or message shown).
    void synchronised(bool ok);
    // The preview window should open in its shared mode on this file.
    void previewReady(const QString &path);

private:
    // Runs HEAD and GET; `whenDone` gets the network error (empty when an
    // answer came, whatever its status).
    bool fetch(std::function<void(const QString &error)> whenDone);
    void merge(const QString &error);

    StationTable &m_table;
    TransferTask m_task;
    std::function<void(const QString &error)> m_whenDone;
};

} // namespace kes
