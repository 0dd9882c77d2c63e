/*
 * Declares the editable server list that a view reads through the Qt model interface. Callers
 * select a row, change its fields and then save; the can... methods tell which step the present
 * state permits. Signals report changes of state and of selection.
 */
#pragma once

#include "common/result.h"

#include <QAbstractTableModel>

namespace fv::shell {

// The login dialog's list of data servers: edited in memory, ordered by
// description, saved (never loaded) as a client-dataset XML data packet.
class ServerList : public QAbstractTableModel {
    Q_OBJECT
public:
    // The values are the model's column numbers, and ColumnCount must stay last to equal their
    // number.
    enum Column { Id, Descricao, IpNome, Porta, ColumnCount };
    // Closed permits neither adding, removing nor saving.
    enum class State { Closed, Browsing, Editing };

    struct Server {
        int id = 0;
        QString ipNome;
        QString descricao;
        QString porta; // empty or digits
    };

    explicit ServerList(QString filePath, QObject *parent = nullptr);

    State state() const { return m_state; }
    bool canAdd() const { return m_state == State::Browsing; }
    bool canRemove() const { return m_state == State::Browsing; }
    bool canSave() const { return m_state == State::Editing; }

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // Null when no row is selected.
    const Server *current() const;
    QString currentPort() const;

    void add();                                       // "+"
    void setCurrentField(Column column, const QString &value);
    Result<void> remove();                            // "-"
    Result<void> save();                              // "Salvar"
    QByteArray toDataPacket() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void stateChanged();
    void currentChanged(int row);

private:
    void setState(State state);
    void sortByDescription();
    Result<void> writeAndReopen();

    QString m_filePath;
    QList<Server> m_servers;
    State m_state = State::Browsing;
    // Either -1 or a valid index into m_servers between operations.
    int m_current = -1;
    // Grows with each added row and is not lowered by a removal, so ids are not reused within one
    // list object.
    int m_nextId = 1;
};

} // namespace fv::shell
