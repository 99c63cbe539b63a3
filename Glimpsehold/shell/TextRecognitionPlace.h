#pragma once

#include <QList>
#include <QUuid>

namespace glimpsehold {

/// What start-up uses of text recognition; the recognition coordinator fills it.
class TextRecognitionPlace {
public:
    virtual ~TextRecognitionPlace() = default;
    /// Loads the text index and schedules every record; once, after start-up.
    virtual void start() = 0;
    virtual void enqueue(const QList<QUuid> &ids) = 0;
    virtual void recordsRemoved(const QList<QUuid> &ids) = 0;
};

} // namespace glimpsehold
