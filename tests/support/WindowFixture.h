#pragma once

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "catalogue/Station.h"
#include "support/RecordingPrompter.h"

#include <QModelIndex>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The main window on a data folder of its own, for the window tests: the
// folder, a prompter that answers the message boxes, the session and the
// window. The three are public so that tests read like the program's code.
struct WindowFixture {
    QTemporaryDir dir;
    std::unique_ptr<RecordingPrompter> prompter;
    std::unique_ptr<kes::AppSession> session;
    std::unique_ptr<kes::MainWindow> window;

    ~WindowFixture();

    // A path in the data folder (the folder itself for an empty name).
    QString dataPath(const QString &name = {}) const;
    // Points the program at an empty data folder (with its Kes folder) and,
    // with sound, at the test run's sound server; installs the prompter.
    void prepare(bool withSound = false);
    // The station table the program will load.
    bool writeStations(const std::vector<kes::Station> &rows) const;
    // Creates the session and shows the window; false when it never appears.
    bool open();
    // Stops playback and closes the window and the session.
    void close();
    // close(), the prompter uninstalled and the data folder removed.
    void reset();

    void clickRow(int row) const;
    void doubleClickRow(int row) const;
    void clickNode(const QModelIndex &index) const;
    // The child of `parent` (the first node with that text; empty: the top
    // level) whose text is `text`.
    QModelIndex node(const QString &parent, const QString &text) const;

    // A radio station ("普通电台") of China, category "新闻".
    static kes::Station audioStation(const QString &name, const QString &address);
    // A new song title on the local icecast station's MP3 mount.
    static bool setIcecastTitle(const QString &title);
};
