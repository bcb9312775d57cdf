/*
 * Holds the dataset by reference, so the dataset must outlive the link.
 */
#include "core/data_source.h"

DataSource::DataSource(Dataset& dataset, const QString& name, QObject* parent) : QObject(parent), dataset_(dataset) {
    setObjectName(name);
}
