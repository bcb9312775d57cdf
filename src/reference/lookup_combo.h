#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

class Dataset;
class DataSource;

// A drop-down list over a whole table, which it reads through a data source: it shows
// the list field of the row whose key it holds. The key is the choice; it stays when
// the table is read again, so the list shows the same row after a reload, or nothing
// when that row has gone.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    LookupCombo(DataSource& source, const QString& keyField, const QString& listField, QWidget* parent = nullptr);

    DataSource& dataSource() const { return source_; }
    Dataset& table() const { return table_; }
    // Closes and reopens the table and shows its current rows.
    void reload();
    QVariant keyValue() const { return key_; }
    void setKeyValue(const QVariant& key);

private:
    void showKey();

    DataSource& source_;
    Dataset& table_;
    QString keyField_;
    QString listField_;
    QVariant key_;
};
