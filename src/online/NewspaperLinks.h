#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

namespace kes {

class Services;

// Today's newspapers of the magazines page: the drop-down of "查看今日报纸"
// and the address each entry opens in the desktop's browser. Most are PDF
// files shown by the product site's PDF viewer; two papers come from their
// own e-paper sites ([reading] beijing and takungpao of services.ini), whose
// paths carry the day.
class NewspaperLinks {
public:
    enum class Paper {
        NewYorkTimes, // the button itself
        Guardian,
        Times,
        WallStreetJournal,
        WashingtonPost,
        BeijingEvening,
        TaKungPao,
        More
    };
    struct Item {
        Paper paper;
        QString caption;
    };

    // The drop-down's entries in order (the button's own paper is not one).
    static QList<Item> menu();
    // The address of `paper` on `day`; invalid when its host is not configured.
    static QUrl address(Paper paper, const QDate &day, const Services &services);
    // The day as the e-paper paths write it: "yyyyMMdd".
    static QString dayText(const QDate &day);

private:
    static QUrl pdf(const QString &file, const Services &services);
    static QUrl onHost(const QString &hostKey, const QString &path, const Services &services);
};

} // namespace kes
