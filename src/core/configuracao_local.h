// The workstation's own configuration: ini/com.ini (fixed columns), the INI
// file named after the program, and the INI reader the screens share.
#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>

namespace core {

class ErroConfiguracao : public std::runtime_error {
public:
    explicit ErroConfiguracao(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

extern const QString kBancoPadrao;  // "C:\Ombrisa\Server\BD\BASE.FDB"

// Keys of ini/com.ini, with the defaults in force when a key is absent.
struct ConfigCom {
    QString banco = kBancoPadrao;        // 999-001
    std::optional<QString> host;         // 999-002; absent is not the same as empty (caption)
    QString bancoRelatorio = kBancoPadrao;  // loc-001
    QString hostRelatorio;               // loc-002
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;                       // unprotected when read; never shown or logged
    QString tipo_conexao;                // tipo
    QString vpasta_img_produto;          // img-001
    QString vpasta_img_cliente;          // img-002
    int vnivel_autorizacao = 4;          // aju-usu
    QString vusa_nfe = QStringLiteral("1");
    int vcod_nfi = 0;
    int vlan_tot = 0;
    int vimp_qnt = 0;
    int valt_cus = 0;
    int vdes_cli = 0;
    QString vver_deb;
    QString vpdv_loj = QStringLiteral("2");
    QString vbtn_rec;
    QString oslibera;                    // usa-002
};

// Reads the lines as the program always has: key in columns 1-7 (exact case),
// value from column 9, at most 50 characters, trimmed; "tipo" from column 6,
// "senha" from column 7; the last line of a key wins. A whole-number key
// takes column 9 only. Raises ErroConfiguracao naming the file and the key.
ConfigCom lerComIni(const QString& arquivo);
ConfigCom lerComIniTexto(const QString& texto, const QString& nomeArquivo);

// The main window's caption for a 999-002 host (spacing exact).
QString legendaServidor(const QString& host);

// Keys of the INI file named after the program that the data module reads.
struct ConfigExe {
    QString certificadoSenha;  // Certificado/Senha, unprotected when read
    QString certificadoNumSerie;
    bool salvar = true;
    QString pathSalvar;
    QString logoMarca;
    QString uf = QStringLiteral("AL");
    bool visualizar = false;
    QString raizC;  // Caminhos/RaizC: the folder standing for drive C:
};

// An ordinary INI file read as the program's Windows writer leaves it:
// values as written (backslashes and commas are text), sections and keys
// without regard to case, the first of a repeated key wins, ";" comments,
// UTF-8 when the bytes are valid UTF-8, else Windows-1252. A missing file
// reads as empty.
class ValoresIni {
public:
    explicit ValoresIni(const QString& arquivo);
    std::optional<QString> valor(const QString& sessao, const QString& chave) const;
    QString texto(const QString& sessao, const QString& chave, const QString& padrao = {}) const;
    // An integer is true unless 0, as the writer stores it; "true"/"false"
    // are read too; anything else, or no value, gives `padrao`.
    bool booleano(const QString& sessao, const QString& chave, bool padrao) const;

private:
    QHash<QString, QString> valores_;
};

QString arquivoIniPrograma();  // the program's path with ".ini"
ConfigExe lerConfigExe(const QString& arquivo);

// The value of `chave` in section `sessao` of an ordinary INI file, or `padrao`.
QString LeInistr(const QString& arquivo, const QString& sessao, const QString& chave, const QString& padrao);

}  // namespace core
