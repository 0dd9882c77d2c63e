#pragma once

#include <QObject>
#include <QString>

namespace fv::store {
class MainDataModule;
class Row;
} // namespace fv::store

namespace fv::sync {

class TransferModule;

// The credentials dialog: binds the device to a salesperson on its first
// access, and afterwards changes the salesperson's local password.
class CredentialsPresenter : public QObject {
    Q_OBJECT
public:
    enum class Field { Email, SenhaAntiga, Senha, Senha2 };
    Q_ENUM(Field)
    enum class Outcome { Stayed, Done };

    CredentialsPresenter(store::MainDataModule &data, TransferModule &transfer, QObject *parent = nullptr);

    QString email, senhaAntiga, senha, senha2; // as typed

    // "Definir Acesso": Done when the dialog closes after success.
    Outcome definirAcesso();
    // The dialog closes: without an active salesperson the program must end
    // too (forced exit, no exit checks); true then.
    bool close();

Q_SIGNALS:
    void focusRequested(Field field);

private:
    bool checkFields();
    Outcome changeLocalPassword();
    Outcome firstAccess();
    bool refuse(const QString &text, Field field);
    void bindDevice(const store::Row &seller);

    store::MainDataModule &m_data;
    TransferModule &m_transfer;
};

} // namespace fv::sync
