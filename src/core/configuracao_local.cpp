/*
 * Reads the workstation's settings from two kinds of text file, each with its own parser. For the
 * fixed-column file, lerComIni checks and decodes the bytes, then lerComIniTexto cuts each line by
 * position into a ConfigCom; a missing, empty or malformed file raises ErroConfiguracao, so that a
 * wrong database is not opened in silence. For ordinary INI files, ValoresIni parses the whole
 * file once into a hash in its constructor, and lerConfigExe, LeInistr and caminhoConfigurado look
 * values up in it with defaults. Nothing is cached between calls: each one reads its file again.
 */
#include "core/configuracao_local.h"
#include "core/caminho_configurado.h"

#include "core/codigo_pagina.h"
#include "core/segredo.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace core {

// Stays in force when the file has text but no line for 999-001 or loc-001; a line that is there
// with a blank value is refused by conferirCaminho instead.
const QString kBancoPadrao = QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE.FDB");

namespace {

QString inteiroInvalido(const QString& arquivo, const QString& chave) {
    return QStringLiteral("O arquivo de configuração %1 tem um valor inválido na chave %2: é esperado um número.")
        .arg(arquivo, chave);
}

// Looks at one character, index 8 of the line: "aju-usu=42" gives 4. A blank or a minus sign there
// is not a number and raises the error, so the default in ConfigCom holds only when the key's line
// is absent.
int umDigito(const QString& linha, const QString& arquivo, const QString& chave) {
    const QString v = linha.mid(8, 1).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw ErroConfiguracao(inteiroInvalido(arquivo, chave));
    return n;
}

// com.ini is a Windows text file: UTF-8 when it decodes cleanly, else Windows-1252.
QString decodificar(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works when its result is converted to QString, so the text must be built before
    // hasError() is asked.
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin(bytes);
}

// A database path or host read cut at 50 characters, or a path whose file
// name lost its end, would open another database than the one meant; the
// file is refused instead. An alias (no folder in it) names no file.
void conferirCaminho(const QString& linha, const QString& chave, const QString& arquivo) {
    // Takes the rest of the line uncut, unlike the 50-character value in lerComIniTexto; otherwise
    // the length test below could not see that something was lost.
    const QString valor = linha.mid(8).trimmed();
    if (valor.size() > 50)
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 tem na chave %2 um valor de mais de 50 "
                                              "caracteres, que seria lido cortado: %3")
                                   .arg(arquivo, chave, valor));
    // Only the two database keys end in -001. The hosts, 999-002 and loc-002, stop at the length
    // test and may be blank.
    if (chave.endsWith(QLatin1String("-001"))) {
        if (valor.isEmpty())
            throw ErroConfiguracao(
                QStringLiteral("O arquivo de configuração %1 não tem valor na chave %2.").arg(arquivo, chave));
        // Either slash may separate folders, so the later of the two marks where the file name
        // starts. "C:\DADOS\BASE.FDB" passes, "C:\DADOS\BASE" is refused for want of a dot after
        // the last slash, and "BASE" passes as an alias because barra is -1.
        const qsizetype barra = std::max(valor.lastIndexOf(QLatin1Char('\\')), valor.lastIndexOf(QLatin1Char('/')));
        if (barra >= 0 && !valor.mid(barra + 1).contains(QLatin1Char('.')))
            throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 tem na chave %2 um caminho cortado ou "
                                                  "incompleto: %3")
                                       .arg(arquivo, chave, valor));
    }
}

QString arquivoDanificado(const QString& arquivo) {
    return QStringLiteral("O arquivo de configuração %1 está danificado ou não é um arquivo de texto: não foi "
                          "possível ler a chave 999-001 (o banco de dados).")
        .arg(arquivo);
}

}  // namespace

// Walks the lines once, a later line of a key overwriting an earlier one; lines with an unknown
// key are ignored. The checks run on each line as it is met, so a bad line raises the error even
// when a good line of the same key follows.
ConfigCom lerComIniTexto(const QString& texto, const QString& nomeArquivo) {
    // an empty or damaged file must never fall back to the default database
    if (texto.trimmed().isEmpty())
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 está vazio: falta a chave 999-001 "
                                              "(o banco de dados).")
                                   .arg(nomeArquivo));
    // Control characters other than line breaks and tabs do not belong in a text file. They are
    // refused before any key is read, since a damaged key line would go unrecognised and leave the
    // default database in force.
    for (QChar ch : texto)
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\n') && ch != QLatin1Char('\r') && ch != QLatin1Char('\t'))
            throw ErroConfiguracao(arquivoDanificado(nomeArquivo));
    ConfigCom c;
    QString s = texto;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList linhas = s.split(QLatin1Char('\n'));
    for (const QString& linha : linhas) {
        // The key is indexes 0 to 6, index 7 is a separator that is not examined, and the value
        // starts at index 8: "usa-nfe=1" gives "usa-nfe" and "1".
        const QString chave = linha.left(7);
        const QString valor = linha.mid(8, 50).trimmed();
        const QString umCaractere = linha.mid(8, 1).trimmed();
        // Must come before the assignments below, which use the value already cut to 50
        // characters.
        if (chave == QLatin1String("999-001") || chave == QLatin1String("999-002") || chave == QLatin1String("loc-001")
            || chave == QLatin1String("loc-002"))
            conferirCaminho(linha, chave, nomeArquivo);
        // A blank 999-002 line still sets the optional host, to an empty text; only a file without
        // the line leaves it unset. The shorter keys at the end of the chain are matched by their
        // own length, so their values start at index 5 for tipo and 6 for senha.
        if (chave == QLatin1String("999-001")) c.banco = valor;
        else if (chave == QLatin1String("999-002")) c.host = valor;
        else if (chave == QLatin1String("loc-001")) c.bancoRelatorio = valor;
        else if (chave == QLatin1String("loc-002")) c.hostRelatorio = valor;
        else if (chave == QLatin1String("usuario")) c.usuario = valor;
        else if (chave == QLatin1String("img-001")) c.vpasta_img_produto = valor;
        else if (chave == QLatin1String("img-002")) c.vpasta_img_cliente = valor;
        else if (chave == QLatin1String("aju-usu")) c.vnivel_autorizacao = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("usa-nfe")) c.vusa_nfe = umCaractere;
        else if (chave == QLatin1String("cod_nfi")) c.vcod_nfi = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("lan_tot")) c.vlan_tot = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("imp-qnt")) c.vimp_qnt = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("alt_cus")) c.valt_cus = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("des_cli")) c.vdes_cli = umDigito(linha, nomeArquivo, chave);
        else if (chave == QLatin1String("ver_deb")) c.vver_deb = umCaractere;
        else if (chave == QLatin1String("pdv-loj")) c.vpdv_loj = umCaractere;
        else if (chave == QLatin1String("btn-rec")) c.vbtn_rec = umCaractere;
        else if (chave == QLatin1String("usa-002")) c.oslibera = umCaractere;
        else if (linha.left(4) == QLatin1String("tipo")) c.tipo_conexao = linha.mid(5, 50).trimmed();
        else if (linha.left(5) == QLatin1String("senha")) {
            // the protected form is longer than 50 characters: no cut here
            try {
                // A failure is turned into ErroConfiguracao, so that callers handle one exception
                // type and the user reads which file and key to look at.
                c.senha = desproteger(linha.mid(6).trimmed());
            } catch (const ErroSegredo& e) {
                throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 tem um valor inválido na chave senha: %2")
                                           .arg(nomeArquivo, e.texto()));
            }
        }
    }
    return c;
}

// Existence and opening are tested apart so that a missing file and an unreadable one give
// different messages. The encoding is judged on the raw bytes, before any decoding.
ConfigCom lerComIni(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.exists())
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 não foi encontrado.").arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw ErroConfiguracao(QStringLiteral("Não foi possível ler o arquivo de configuração %1.").arg(arquivo));
    const QByteArray bytes = f.readAll();
    // UTF-16 is recognised by its byte order mark or, without one, by at least a quarter of the
    // bytes being zero: 100 plain letters take 200 bytes, 100 of them zero, and 400 >= 200. The
    // size test keeps an empty file out, where 0 >= 0 would hold, so that it reaches the message
    // about an empty file.
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")
                       || (bytes.size() > 1 && bytes.count('\0') * 4 >= bytes.size());
    if (utf16)
        throw ErroConfiguracao(QStringLiteral("O arquivo de configuração %1 está gravado em UTF-16: não foi possível ler "
                                              "a chave 999-001 (o banco de dados). Grave-o como texto ANSI ou UTF-8.")
                                   .arg(arquivo));
    return lerComIniTexto(decodificar(bytes), arquivo);
}

// The comparison is by exact case after the trim: "LOCALHOST" gives the local caption, while
// "localhost" is shown as the name of a server.
QString legendaServidor(const QString& host) {
    const QString h = host.trimmed();
    if (h == QLatin1String("LOCALHOST"))
        return QStringLiteral("SISTEMA VARLENTO | ENTERPRISE                 [ SERVIDOR LOCAL ]");
    return QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR: ") + h + QStringLiteral(" ]");
}

// completeBaseName drops the last suffix only, so a program "app.v2.exe" reads "app.v2.ini". The
// folder comes from sDiretorioAplicacao, not from the program's path.
QString arquivoIniPrograma() {
    const QString exe = QFileInfo(platform::arquivoDoPrograma()).completeBaseName();
    return platform::sDiretorioAplicacao() + QLatin1Char('/') + exe + QStringLiteral(".ini");
}

// A file that cannot be opened leaves valores_ empty, so that each lookup falls back to its
// default and no error is raised.
ValoresIni::ValoresIni(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = deWindows1252(bytes);
    // A byte order mark left in place would keep the first line from starting with "[", and its
    // section would be lost.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    // Keys above the first section header are stored under an empty section name.
    QString sessao;
    for (const QString& bruta : texto.split(QLatin1Char('\n'))) {
        // The trim also takes the carriage return that a CR LF file leaves at the end of each
        // line.
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')))
            continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            sessao = linha.mid(1, linha.size() - 2).trimmed().toLower();
            continue;
        }
        // Skips a line without "=" (-1) and one with nothing before it (0). Only the first "="
        // separates, so a value may hold others.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        QString v = linha.mid(igual + 1).trimmed();
        // Removes one pair of matching quotes, after the trim, so spaces inside the quotes are
        // kept. The length test stops a lone quote from counting as both the opening and the
        // closing one.
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                              || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
            v = v.mid(1, v.size() - 2);
        // Stored in lower case as section/key, for example "geral/pathsalvar"; valor must build
        // its lookup text in the same form.
        const QString chave = sessao + QLatin1Char('/') + linha.left(igual).trimmed().toLower();
        // insert would replace the stored value, so the test is what makes the first of a repeated
        // key win.
        if (!valores_.contains(chave))
            valores_.insert(chave, v);
    }
}

// A key written with nothing after "=" gives an empty text; only an absent key gives nullopt.
std::optional<QString> ValoresIni::valor(const QString& sessao, const QString& chave) const {
    const auto i = valores_.constFind(sessao.toLower() + QLatin1Char('/') + chave.toLower());
    if (i == valores_.constEnd())
        return std::nullopt;
    return *i;
}

// The default stands in for an absent key only: "UF=" reads as empty, not as "AL".
QString ValoresIni::texto(const QString& sessao, const QString& chave, const QString& padrao) const {
    return valor(sessao, chave).value_or(padrao);
}

bool ValoresIni::booleano(const QString& sessao, const QString& chave, bool padrao) const {
    const std::optional<QString> v = valor(sessao, chave);
    if (!v)
        return padrao;
    bool ok = false;
    // Tried before the words, so "-1" and "2" are true and "0" is false. An empty value is not a
    // number and ends at the default.
    const qlonglong n = v->toLongLong(&ok);
    if (ok)
        return n != 0;
    if (v->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return padrao;
}

// Read as plain text, not through QSettings: its INI format takes a backslash
// for an escape and a comma for a list, and the Windows paths this file holds
// ("C:\Ombrisa\logo.bmp") came back empty or changed.
ConfigExe lerConfigExe(const QString& arquivo) {
    ConfigExe c;
    // One object serves all the reads below, so the file is opened and parsed once.
    const ValoresIni ini(arquivo);
    c.certificadoNumSerie = ini.texto(QStringLiteral("Certificado"), QStringLiteral("NumSerie"));
    c.salvar = ini.booleano(QStringLiteral("Geral"), QStringLiteral("Salvar"), true);
    c.pathSalvar = ini.texto(QStringLiteral("Geral"), QStringLiteral("PathSalvar"));
    c.logoMarca = ini.texto(QStringLiteral("Geral"), QStringLiteral("LogoMarca"));
    c.uf = ini.texto(QStringLiteral("WebService"), QStringLiteral("UF"), QStringLiteral("AL"));
    c.visualizar = ini.booleano(QStringLiteral("WebService"), QStringLiteral("Visualizar"), false);
    c.raizC = ini.texto(QStringLiteral("Caminhos"), QStringLiteral("RaizC"));
    try {
        c.certificadoSenha = desproteger(ini.texto(QStringLiteral("Certificado"), QStringLiteral("Senha")));
    } catch (const ErroSegredo& e) {
        throw ErroConfiguracao(QStringLiteral("O arquivo %1 tem um valor inválido na chave Certificado/Senha: %2")
                                   .arg(arquivo, e.texto()));
    }
    return c;
}

// Parses the whole file for a single value; to read several keys, keep one ValoresIni and ask it
// for each.
QString LeInistr(const QString& arquivo, const QString& sessao, const QString& chave, const QString& padrao) {
    return ValoresIni(arquivo).texto(sessao, chave, padrao);
}

// Unlike texto, treats a blank value as absent and takes `padrao`. Both the configured path and
// the default go through mapearCaminho.
QString caminhoConfigurado(const QString& chave, const QString& padrao) {
    const QString valor = LeInistr(arquivoIniPrograma(), QStringLiteral("Caminhos"), chave, {}).trimmed();
    return platform::mapearCaminho(valor.isEmpty() ? padrao : valor);
}

}  // namespace core
