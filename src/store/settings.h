#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace fv::store {

// The program's settings, kept where the original kept them: on Windows the
// current user's registry key SOFTWARE\Quorindal\KTR_FV, elsewhere the native
// configuration file of the same name. Keys are paths below that root.
class Settings {
public:
    explicit Settings(std::unique_ptr<QSettings> backend);
    ~Settings();

    static std::unique_ptr<Settings> openNative();
    static std::unique_ptr<Settings> openFile(const QString &iniPath); // tests and tools

    QString text(const QString &key, const QString &fallback = {}) const;
    void setText(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    void remove(const QString &key);
    void sync();
    QString location() const;

private:
    std::unique_ptr<QSettings> m_backend;
};

namespace keys {
inline const QString connectionGroup = QStringLiteral("Geral/Connection/");
inline const QString programFolder = QStringLiteral("Geral/PastaPrograma");
inline const QString databaseKey = QStringLiteral("Geral/BancoDados/Chave");
inline const QString supportPhone = QStringLiteral("Geral/Suporte/Telefone");
inline const QString serverCodePage = QStringLiteral("Geral/Servidor/PaginaDeCodigo");      // 8-bit texts
inline const QString payloadLimit = QStringLiteral("Geral/Servidor/LimiteDescompactado"); // bytes
inline const QString serverHost = QStringLiteral("Geral/Servidor/Host");
inline const QString serverPort = QStringLiteral("Geral/Servidor/Porta");
inline const QString sessionPort = QStringLiteral("Geral/Servidor/PortaSessao");
} // namespace keys

// Built-in values that ship with the program; each can be replaced by its setting.
namespace defaults {
inline const QString databaseKey = QStringLiteral("Vdz#KtrFv!2019");
inline const QString supportPhone = QStringLiteral("(31) 3025-4410");
inline const QString serverHost = QStringLiteral("fv.quorindal.com.br"); // the maker's hosted application server
} // namespace defaults

} // namespace fv::store
