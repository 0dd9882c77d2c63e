/*
 * Builds and searches the object tree of a document; lookups go through the entries in order and
 * return the first match, so a repeated name hides the later ones.
 */
#include "wire/fddocument.h"

namespace fv::wire {

FdObject &FdObject::addChild(FdObject child)
{
    // A child added after two properties gets position 2. The returned reference holds only until
    // the next addChild on this object, which may move the vector's storage.
    childPositions.append(int(properties.size()));
    children.push_back(std::move(child));
    return children.back();
}

void FdObject::addProperty(const QString &propertyName, FdPropertyKind kind, const QVariant &value)
{
    properties.append({propertyName, kind, value});
}

const FdProperty *FdObject::property(QStringView propertyName) const
{
    for (const FdProperty &p : properties)
        if (p.name == propertyName)
            return &p;
    return nullptr;
}

QVariant FdObject::propertyValue(QStringView propertyName, const QVariant &fallback) const
{
    const FdProperty *p = property(propertyName);
    return p ? p->value : fallback;
}

const FdObject *FdObject::child(QStringView childName) const
{
    for (const FdObject &c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

const FdObject *rowValuesVersion(const FdObject &row)
{
    const FdObject *version = row.child(u"Current");
    return version ? version : row.child(u"Original");
}

} // namespace fv::wire
