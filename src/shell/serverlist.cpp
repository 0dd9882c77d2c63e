/*
 * Keeps the servers in memory as a table model and writes them to disk as XML. The state decides
 * what is allowed: adding and removing need Browsing, saving needs Editing, and a field edit leads
 * from the first to the second. Saving and removing share one path, which sorts the rows, returns
 * to Browsing and replaces the file. The current row is an index, so each operation that moves
 * rows must set it again.
 */
#include "shell/serverlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

namespace fv::shell {

ServerList::ServerList(QString filePath, QObject *parent)
    : QAbstractTableModel(parent), m_filePath(std::move(filePath))
{
}

void ServerList::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// An index outside the list means no selection: with three rows, 3 becomes -1. The signal is sent
// only when the bounded value differs from the old one.
void ServerList::setCurrentRow(int row)
{
    const int bounded = (row >= 0 && row < m_servers.size()) ? row : -1;
    if (bounded == m_current)
        return;
    m_current = bounded;
    Q_EMIT currentChanged(m_current);
}

// The pointer refers to an element inside m_servers, so do not keep it across an add, a removal or
// a sort.
const ServerList::Server *ServerList::current() const
{
    return m_current >= 0 ? &m_servers.at(m_current) : nullptr;
}

QString ServerList::currentPort() const
{
    return current() ? current()->porta : QString();
}

// Because it ends in Editing, a second row cannot be added until the first is saved.
void ServerList::add()
{
    if (!canAdd())
        return;
    const int row = int(m_servers.size());
    beginInsertRows({}, row, row);
    m_servers.append({m_nextId++, {}, {}, {}});
    endInsertRows();
    // Selected after the insertion, since setCurrentRow would turn the index into -1 while the
    // list is still too short.
    setCurrentRow(row);
    setState(State::Editing);
}

// Does nothing without a current row. Texts are cut to 40 characters to match the WIDTH declared
// in toDataPacket, and columns other than these three return without a signal or a state change.
void ServerList::setCurrentField(Column column, const QString &value)
{
    if (m_current < 0)
        return;
    Server &server = m_servers[m_current];
    switch (column) {
    case IpNome:
        server.ipNome = value.left(40);
        break;
    case Descricao:
        server.descricao = value.left(40);
        break;
    case Porta:
        server.porta = value.trimmed();
        break;
    default:
        return;
    }
    Q_EMIT dataChanged(index(m_current, column), index(m_current, column));
    setState(State::Editing);
}

// Writes the file at once, with no separate save. When removal is not allowed or no row is
// selected, it returns success without writing.
Result<void> ServerList::remove()
{
    if (!canRemove() || m_current < 0)
        return {};
    const int removed = m_current;
    beginRemoveRows({}, removed, removed);
    m_servers.removeAt(removed);
    endRemoveRows();
    // Reset so that setCurrentRow notices a change even when the number stays the same. Removing
    // row 1 of three selects row 1 again, but that is now a different server.
    m_current = -1;
    setCurrentRow(std::min<int>(removed, int(m_servers.size()) - 1));
    return writeAndReopen();
}

Result<void> ServerList::save()
{
    if (!canSave())
        return {};
    return writeAndReopen();
}

// The selection follows the server's id, not its position. If row 0 is "Zeta" and row 1 is "Alfa",
// a selected "Zeta" ends up selected at row 1. With no selection the id is -1, which matches no
// row because ids start at 1.
void ServerList::sortByDescription()
{
    const int currentId = current() ? current()->id : -1;
    beginResetModel();
    // A stable sort keeps servers with equal descriptions in their previous order.
    std::stable_sort(m_servers.begin(), m_servers.end(), [](const Server &a, const Server &b) {
        return QString::localeAwareCompare(a.descricao, b.descricao) < 0;
    });
    endResetModel();
    m_current = -1;
    for (int i = 0; i < m_servers.size(); ++i)
        if (m_servers.at(i).id == currentId)
            setCurrentRow(i);
}

Result<void> ServerList::writeAndReopen()
{
    sortByDescription();
    setState(State::Browsing);
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file
    // intact.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(toDataPacket()) < 0 || !file.commit())
        return Failure{QStringLiteral("Não foi possível gravar a lista de servidores em \"%1\".")
                           .arg(QDir::toNativeSeparators(m_filePath))};
    return {};
}

QByteArray ServerList::toDataPacket() const
{
    QByteArray packet;
    QXmlStreamWriter xml(&packet);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    // A null width leaves the WIDTH attribute out, as for the integer port. The ID field is
    // written by hand because it needs extra attributes.
    auto field = [&](const char *name, const char *type, const char *width) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), QLatin1String(name));
        xml.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(type));
        if (width)
            xml.writeAttribute(QStringLiteral("WIDTH"), QLatin1String(width));
    };
    xml.writeEmptyElement(QStringLiteral("FIELD"));
    xml.writeAttribute(QStringLiteral("attrname"), QStringLiteral("ID"));
    xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i4"));
    xml.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
    xml.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Autoinc"));
    field("IP_Nome", "string", "40");
    field("Descricao", "string", "40");
    field("Porta", "i4", nullptr);
    xml.writeEndElement(); // FIELDS
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    // The next free id, not the last one used: after ids 1 and 2 this is 3.
    xml.writeAttribute(QStringLiteral("AUTOINCVALUE"), QString::number(m_nextId));
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (const Server &server : m_servers) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        xml.writeAttribute(QStringLiteral("ID"), QString::number(server.id));
        xml.writeAttribute(QStringLiteral("IP_Nome"), server.ipNome);
        xml.writeAttribute(QStringLiteral("Descricao"), server.descricao);
        // The port is declared as an integer, so an empty one is omitted instead of being written
        // as empty text.
        if (!server.porta.isEmpty())
            xml.writeAttribute(QStringLiteral("Porta"), server.porta);
    }
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    xml.writeEndDocument();
    return packet;
}

// A valid parent has no children, because the model is a flat table.
int ServerList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_servers.size());
}

int ServerList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ServerList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Server &server = m_servers.at(index.row());
    switch (index.column()) {
    case Id:
        return server.id;
    case Descricao:
        return server.descricao;
    case IpNome:
        return server.ipNome;
    case Porta:
        return server.porta;
    }
    return {};
}

QVariant ServerList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the Column enum, since the section number is the index. The text is
    // decoded as UTF-8 for its accented letters.
    static const char *const titles[] = {"ID", "Descrição", "IP_Nome", "Porta"};
    return QString::fromUtf8(titles[section]);
}

} // namespace fv::shell
