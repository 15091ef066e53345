#pragma once

#include "production/entities/property.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The workspace's properties, each with its unit counts and rent. Failures are PropertyFailure.
class PropertyRepository {
public:
    virtual ~PropertyRepository() = default;

    // The properties not archived, newest first.
    virtual QCoro::Task<QList<Property>> getProperties(QString workspaceId) = 0;
    // Archived properties too; nothing when there is no such property.
    virtual QCoro::Task<std::optional<Property>> getProperty(QString propertyId) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the new row's id: a try whose
    // key is stored already answers with that row.
    virtual QCoro::Task<Property> createProperty(QString name, PropertyType type, std::optional<QString> location,
                                                 QString workspaceId,
                                                 std::optional<QString> requestKey = std::nullopt) = 0;
    virtual QCoro::Task<Property> updateProperty(QString propertyId, QString name, PropertyType type,
                                                 std::optional<QString> location) = 0;
    // Takes the property out of the lists; nothing is deleted.
    virtual QCoro::Task<void> archiveProperty(QString propertyId) = 0;
};
