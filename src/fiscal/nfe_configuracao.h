// The NF-e settings of the output-invoice list: the sections Certificado, Geral, WebService, IntegracaoNFE, Proxy
// and Email of the INI file named after the program, and the list's own component pair configured from them.
#pragma once

#include "nfe_servicos/componente.h"
#include "nfe_servicos/danfe_fr.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace fiscal {

// The 27 states in the order the panel lists them.
extern const QStringList kUfsNFe;

// The panel's values. The passwords are plain here, in memory only; the file holds them protected.
struct ConfiguracaoNFe {
    QString caminho;  // Certificado: a PKCS#12 file, as typed (a Windows path is mapped when used)
    QString senha;
    QString numSerie;
    int danfe = 0;         // 0 "Retrato", 1 "Paisagem"
    int formaEmissao = 0;  // 0 "Normal", 1 "Contingência", 2 "SCAN", 3 "DPEC", 4 "FSDA"
    // A contingency form's entry: its justification (15 to 256 characters) and moment, carried by every note
    // issued in it (dhCont, xJust); without them the authority refuses each note (557).
    QString justificativaContingencia;
    QDateTime entradaContingencia;
    QString logoMarca;
    bool salvar = true;
    QString pathSalvar;
    QString uf = QStringLiteral("AL");
    int ambiente = 0;  // 0 "Produção", 1 "Homologação"
    bool visualizar = false;
    bool habIntegracao = false;
    int tipoIntegracao = 0;  // 0 "NF-e Emporium", the only kind
    QString dbname, hostname, port, username, password;
    QString proxyHost, proxyPorta, proxyUser, proxyPass;
    QString emailHost, emailPort, emailUser, emailPass, emailAssunto;
    bool emailSSL = false;
    QString emailPadraoNFe;
    QString emailMensagem;  // the memo's lines joined by "\n"

    bool operator==(const ConfiguracaoNFe&) const = default;
};

inline constexpr int kMinimoJustificativaContingencia = 15, kMaximoJustificativaContingencia = 256;

// A contingency form chosen without a fit justification or its moment: the refusal's text; nothing for the normal
// form or a complete entry.
std::optional<QString> conferirContingencia(const ConfiguracaoNFe& c);

// The panel's choice of an emission form: a contingency form entered now takes the typed justification (trimmed;
// refused by conferirContingencia's text when it does not fit) and the moment `agora`; the normal form drops both.
// Staying in the same contingency form with the same justification keeps the moment it was entered.
std::optional<QString> entrarEmContingencia(ConfiguracaoNFe& c, const ConfiguracaoNFe& anterior,
                                            const QString& justificativa, const QDateTime& agora);

// What the file holds. A key that cannot be used (a password that does not unprotect, a state that is not one of
// the 27, a choice out of its list) is left at its default and named in `problemas`, one line each. The
// integration's details are read only when it is enabled; a missing file or key gives the defaults.
struct LeituraConfiguracaoNFe {
    ConfiguracaoNFe valores;
    QStringList problemas;
};
LeituraConfiguracaoNFe lerConfiguracaoNFe(const QString& arquivo);

// Writes every key of the panel in the file's order, other sections and keys kept; the four passwords protected
// (core::proteger), so a plain value an older version left is protected now. The integration's details are
// written only when it is enabled, so unchecking it keeps the earlier ones. Raises nfe::Erro naming the file.
void GravarConfiguracaoNFe(const ConfiguracaoNFe& c, const QString& arquivo);
void GravarConfiguracaoNFe(const ConfiguracaoNFe& c);  // the program's INI file

// Configures the component (and its DANFE, when it has one) from what was read: certificate file, password and
// serial number, emission form, saving and its folder, model 55 and layout 4.00, state, environment, messages,
// proxy, DANFE kind and logo; Windows paths are mapped. With a problem in the reading it raises
// core::ErroConfiguracao with the problems' text and changes nothing.
void configurarComponenteNFe(nfe::TDUVoNFe& DUVoNFe1, const LeituraConfiguracaoNFe& lida);

// Reads the file and configures the component; the values come back with the serial number as the component
// keeps it (no blanks, upper case). Raises as configurarComponenteNFe does.
ConfiguracaoNFe AplicarConfiguracaoNFe(nfe::TDUVoNFe& DUVoNFe1, const QString& arquivo);
ConfiguracaoNFe AplicarConfiguracaoNFe(nfe::TDUVoNFe& DUVoNFe1);  // the program's INI file

// `Mensagem`: the memo's lines, each ended by CR LF, in Windows-1252, as two upper-case hexadecimal digits per
// byte. A value that is not such digits reads as an empty memo.
QString mensagemParaIni(const QString& memo);
QString mensagemDoIni(const QString& valor);

// The output-invoice list's own component and DANFE, linked both ways, with the values the system gives them
// (the data module's pair stays the manifestation's).
class ComponentesNFe {
public:
    ComponentesNFe();
    ComponentesNFe(const ComponentesNFe&) = delete;
    ComponentesNFe& operator=(const ComponentesNFe&) = delete;

    nfe::TDUVoNFe DUVoNFe1;
    // After the component, so it goes first and unlinks itself.
    nfe::TDUVoNFeDANFEFR DUVoNFeDANFEFR1;
};

}  // namespace fiscal
