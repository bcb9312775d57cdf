#pragma once

#include <QObject>
#include <QString>

class Dataset;

// The link through which a control shows a dataset. It is an object of the window
// named after the link ("DS_department"), so that a test or a tool finds which dataset
// a control shows by the link's name, whatever the dataset itself is called.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(Dataset& dataset, const QString& name, QObject* parent);

    Dataset& dataset() const { return dataset_; }

private:
    Dataset& dataset_;
};
