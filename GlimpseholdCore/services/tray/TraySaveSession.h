#pragma once

#include "models/ScreenshotRecord.h"
#include "services/library/DraftSaver.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace glimpsehold {

class LibraryModel;

/// One opening of the tray's inline Name & Save form: the captures it names
/// and saves under one shared name (numbered "Name 01", "Name 02" … for
/// several), the folder, the progress and the texts the form shows. The
/// typed name and folder are kept as the first capture's draft. It holds no
/// records: it looks each capture up in the library whenever it needs one,
/// so what it derives follows the library at once.
class TraySaveSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(std::optional<QString> destinationURL READ destinationURL NOTIFY destinationURLChanged)
    Q_PROPERTY(QStringList folderChoices READ folderChoices NOTIFY folderChoicesChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(bool isChoosingFolder READ isChoosingFolder WRITE setIsChoosingFolder NOTIFY isChoosingFolderChanged)
    Q_PROPERTY(int savedCount READ savedCount NOTIFY savedCountChanged)
    Q_PROPERTY(bool didSave READ didSave NOTIFY didSaveChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(int focusResetRequest READ focusResetRequest WRITE setFocusResetRequest NOTIFY focusResetRequestChanged)

public:
    /// Heights of the form, in points.
    static constexpr qreal successHeight = 140;
    static constexpr qreal errorLineHeight = 32;

    /// For the captures among `ids` that are in the Inbox now, each once, in
    /// the order given (the order of their numbers). `library` must outlive
    /// the session; `clock` times the draft writes.
    TraySaveSession(const QList<QUuid> &ids, LibraryModel &library, Clock &clock = Clock::shared(),
                    QObject *parent = nullptr);
    /// A draft still pending is written; its failure has no one left to tell.
    ~TraySaveSession() override;

    [[nodiscard]] const QUuid &id() const { return m_id; }
    /// Fixed at opening; captures that leave the Inbox keep their places.
    [[nodiscard]] const QList<QUuid> &recordIDs() const { return m_recordIDs; }

    [[nodiscard]] const QString &name() const { return m_name; }
    /// A new name is written as the draft once typing pauses.
    void setName(const QString &name);
    /// The chosen folder, standardized; none until one is known.
    [[nodiscard]] const std::optional<QString> &destinationURL() const { return m_destinationURL; }
    /// The folders the form offers, standardized, each once.
    [[nodiscard]] const QStringList &folderChoices() const { return m_folderChoices; }
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    /// The tray's folder chooser is open; the tray controller sets it.
    [[nodiscard]] bool isChoosingFolder() const { return m_isChoosingFolder; }
    void setIsChoosingFolder(bool choosing);
    /// Captures exported so far, over every attempt.
    [[nodiscard]] int savedCount() const { return m_savedCount; }
    /// An attempt saved every capture still in the Inbox.
    [[nodiscard]] bool didSave() const { return m_didSave; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    /// Raised by the tray controller when the name field must let go of the keyboard.
    [[nodiscard]] int focusResetRequest() const { return m_focusResetRequest; }
    void setFocusResetRequest(int request);

    /// The captures still in the Inbox, in order.
    [[nodiscard]] QList<QUuid> activeIDs() const;
    /// The first of them, for the form's picture.
    [[nodiscard]] std::optional<ScreenshotRecord> preview() const;
    /// A capture is left, nothing runs, nothing was saved yet, the library
    /// is writable and every numbered name is valid. A folder is not needed:
    /// the tray asks for one first.
    [[nodiscard]] bool canSave() const;
    /// Why the name (or one of its numbered forms) cannot be used.
    [[nodiscard]] std::optional<QString> validationMessage() const;
    /// The failure, else the name's problem once something is typed.
    [[nodiscard]] std::optional<QString> visibleError() const;
    /// The line under the name field: what the files will be called.
    [[nodiscard]] QString filenameHint() const;
    /// The height the form needs, in points.
    [[nodiscard]] qreal contentHeight() const;

    /// Makes `folder` the destination (listed first when new) and writes the draft.
    void chooseDestination(const QString &folder);
    /// Writes the name and folder as the first capture's draft now. Returns
    /// the failure text (also shown as `error`) when the write failed.
    std::optional<QString> flushDraft();
    /// Exports the captures still in the Inbox one after the other, stopping
    /// at the first failure; true when every one was saved. Never throws.
    QCoro::Task<bool> save();

signals:
    void nameChanged();
    void destinationURLChanged();
    void folderChoicesChanged();
    void isSavingChanged();
    void isChoosingFolderChanged();
    void savedCountChanged();
    void didSaveChanged();
    void errorChanged();
    void focusResetRequestChanged();

private:
    /// The stem for the capture at `position`: numbered for several captures.
    [[nodiscard]] QString filename(const QString &stem, qsizetype position) const;
    [[nodiscard]] bool isSeveral() const { return m_recordIDs.size() >= 2; }
    /// The folder as the draft stores it: set, or cleared when none is chosen.
    [[nodiscard]] LibraryModel::DraftDestination draftDestination() const;
    /// The draft goes to the first capture still in the Inbox, unless nothing
    /// may be written now.
    [[nodiscard]] std::optional<QUuid> draftTarget() const;
    void setDestinationURL(const std::optional<QString> &folder);
    void setFolderChoices(const QStringList &folders);
    void setIsSaving(bool saving);
    void setSavedCount(int count);
    void setDidSave(bool saved);
    void setError(const std::optional<QString> &error);

    QUuid m_id = QUuid::createUuid();
    QList<QUuid> m_recordIDs;
    QString m_name;
    std::optional<QString> m_destinationURL;
    QStringList m_folderChoices;
    bool m_isSaving = false;
    bool m_isChoosingFolder = false;
    int m_savedCount = 0;
    bool m_didSave = false;
    std::optional<QString> m_error;
    int m_focusResetRequest = 0;
    LibraryModel &m_library;
    DraftSaver m_drafts;
    std::optional<QString> m_draftFailure; // of the write flushDraft() just made
};

} // namespace glimpsehold
