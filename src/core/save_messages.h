#pragma once

#include <QString>

// What an editor says when its save found the row no longer as the window read it, or
// lost the server's reply to its write. The editor then closes and its list or journal
// reads the rows again, so the person decides on what the database now holds.
namespace save_messages {

inline const QString kChangedMeanwhile =
    QStringLiteral("Запись изменена другим пользователем, изменение не записано! Данные перечитаны.");
inline const QString kDeletedMeanwhile =
    QStringLiteral("Запись удалена другим пользователем, изменение не записано! Данные перечитаны.");
inline const QString kMayBeWritten =
    QStringLiteral("Связь с сервером прервана, изменение могло быть записано. Данные будут перечитаны.");

}  // namespace save_messages
