// The report work row, the shared report datasets, "Editar" and raw print text.
#include "core/relatorios.h"

#include "core/codigo_pagina.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/postagem.h"
#include "core/processos.h"
#include "platform/impressora_bruta.h"

#include <QFileInfo>

namespace core {

namespace {

// Empty until definirAutentica fills it. Being local to the function, it is built on first use and
// does not depend on the order in which other statics are initialised.
FuncaoAutentica& autentica()
{
    static FuncaoAutentica f;
    return f;
}

// An empty text means that no editor was set, and editarRelatorio then looks further.
QString& editor()
{
    static QString e;
    return e;
}

}  // namespace

namespace {

// The insert of one work row, every column a parameter.
QString insercaoLinhaRelatorio()
{
    // Names and placeholders grow in the same loops, so each column keeps its own parameter: 10 +
    // 42 + 2 = 54 of each. Every pass leaves a trailing comma, which the last two columns close.
    QString colunas, valores;
    for (int i = 1; i <= 10; ++i) {
        colunas += QStringLiteral("LINHA%1, ").arg(i);
        valores += QStringLiteral(":LINHA%1, ").arg(i);
    }
    for (int i = 1; i <= 42; ++i) {
        colunas += QStringLiteral("VALOR%1, ").arg(i);
        valores += QStringLiteral(":VALOR%1, ").arg(i);
    }
    colunas += QStringLiteral("TEXTO_GRANDE, TP");
    valores += QStringLiteral(":TEXTO_GRANDE, :TP");
    return QStringLiteral("INSERT INTO L000003 (%1) VALUES (%2)").arg(colunas, valores);
}

void inserirLinhaRelatorio(db::Consulta& q, const LinhaRelatorio& linha)
{
    // The arrays count from 0 and the columns from 1, so LINHA[0] goes to LINHA1. Every parameter
    // is set on each call; a query reused for several rows therefore carries nothing over from the
    // row before.
    for (int i = 0; i < 10; ++i) q.param(QStringLiteral("LINHA%1").arg(i + 1), linha.LINHA[size_t(i)]);
    for (int i = 0; i < 42; ++i) {
        const auto& v = linha.VALOR[size_t(i)];
        // A missing value is bound as null and not as zero; lerLinhaRelatorio turns the null back
        // into an empty optional.
        q.param(QStringLiteral("VALOR%1").arg(i + 1), v ? QVariant::fromValue(*v) : QVariant());
    }
    q.param(QStringLiteral("TEXTO_GRANDE"), linha.TEXTO_GRANDE);
    q.param(QStringLiteral("TP"), linha.TP ? QVariant(*linha.TP) : QVariant());
    q.executar();
}

}  // namespace

void gravarLinhaRelatorio(db::Conexao& ConexaoLocal, const LinhaRelatorio& linha)
{
    try {
        // Delete and insert stand in one transaction, and only confirmar makes the replacement
        // final.
        db::Consulta(ConexaoLocal, QStringLiteral("DELETE FROM L000003")).executar();
        db::Consulta q(ConexaoLocal, insercaoLinhaRelatorio());
        inserirLinhaRelatorio(q, linha);
        ConexaoLocal.confirmar();
    } catch (...) {
        // A rollback that fails as well is swallowed, so the caller receives the error that caused
        // it and not the second one.
        try {
            ConexaoLocal.desfazer();  // never leave the row half-replaced
        } catch (...) {
        }
        throw;
    }
}

void gravarLinhasRelatorio(db::Conexao& ConexaoLocal, const std::vector<LinhaRelatorio>& linhas)
{
    postar(ConexaoLocal, [&] {
        // The delete belongs inside the function given to postar: a repeat after a conflict starts
        // again from the cleared table and cannot double the rows. An empty vector just clears the
        // table.
        db::Consulta(ConexaoLocal, QStringLiteral("DELETE FROM L000003")).executar();
        db::Consulta q(ConexaoLocal, insercaoLinhaRelatorio());
        for (const LinhaRelatorio& l : linhas) inserirLinhaRelatorio(q, l);
    });
}

// Reads the query forward to its end, so the caller finds it used up afterwards.
platform::Dataset datasetDeConsulta(const QString& nome, db::Consulta& consulta)
{
    platform::Dataset d;
    d.nome = nome;
    bool primeira = true;
    while (consulta.proxima()) {
        if (primeira) {
            for (int i = 0; i < consulta.colunas(); ++i) d.campos << consulta.nomeColuna(i);
            primeira = false;
        }
        QVector<QVariant> linha(consulta.colunas());
        for (int i = 0; i < consulta.colunas(); ++i) linha[i] = consulta.valor(i);
        d.linhas.push_back(std::move(linha));
    }
    // No row came, so the loop never took the column names. Taking them here gives an empty result
    // its fields all the same.
    if (primeira)
        for (int i = 0; i < consulta.colunas(); ++i) d.campos << consulta.nomeColuna(i);
    return d;
}

platform::Dataset datasetRelatorio(db::Conexao& ConexaoLocal)
{
    QString colunas;
    for (int i = 1; i <= 10; ++i) colunas += QStringLiteral("LINHA%1, ").arg(i);
    for (int i = 1; i <= 42; ++i) colunas += QStringLiteral("VALOR%1, ").arg(i);
    colunas += QStringLiteral("TEXTO_GRANDE, TP");
    // At most one row comes back, even after gravarLinhasRelatorio stored several, and without an
    // ORDER BY the choice among them is open. A print of several rows needs the overload that
    // takes a vector.
    db::Consulta q(ConexaoLocal, QStringLiteral("SELECT FIRST 1 %1 FROM L000003").arg(colunas));
    return datasetDeConsulta(QStringLiteral("fxrelatorio"), q);
}

LinhaRelatorio lerLinhaRelatorio(db::Conexao& ConexaoLocal)
{
    LinhaRelatorio linha;
    const platform::Dataset d = datasetRelatorio(ConexaoLocal);
    // With no row stored, the caller gets empty texts and empty optionals.
    if (d.linhas.empty()) return linha;
    for (int i = 0; i < 10; ++i) linha.LINHA[size_t(i)] = d.valor(0, QStringLiteral("LINHA%1").arg(i + 1)).toString();
    for (int i = 0; i < 42; ++i) {
        const QVariant v = d.valor(0, QStringLiteral("VALOR%1").arg(i + 1));
        // The column comes back as a double and is made into Moeda again; a null is skipped, so
        // the value stays absent instead of becoming zero.
        if (!v.isNull()) linha.VALOR[size_t(i)] = Moeda::deDouble(v.toDouble());
    }
    linha.TEXTO_GRANDE = d.valor(0, QStringLiteral("TEXTO_GRANDE")).toString();
    const QVariant tp = d.valor(0, QStringLiteral("TP"));
    if (!tp.isNull()) linha.TP = tp.toInt();
    return linha;
}

// The braces build a vector of one row, which selects the overload below, so one row and many are
// laid out by the same code.
platform::Dataset datasetRelatorio(const LinhaRelatorio& linha) { return datasetRelatorio(std::vector<LinhaRelatorio>{linha}); }

platform::Dataset datasetRelatorio(const std::vector<LinhaRelatorio>& linhas)
{
    std::vector<platform::DefinicaoCampo> defs;
    // Declares the same 54 field names that the table version selects, so a template finds its
    // fields whether the row comes from L000003 or from memory, even when linhas is empty.
    for (int i = 1; i <= 10; ++i) defs.push_back({QStringLiteral("LINHA%1").arg(i), platform::TipoCampo::Texto, 100});
    for (int i = 1; i <= 42; ++i) defs.push_back({QStringLiteral("VALOR%1").arg(i), platform::TipoCampo::Numero, 0});
    defs.push_back({QStringLiteral("TEXTO_GRANDE"), platform::TipoCampo::Texto, 300});
    defs.push_back({QStringLiteral("TP"), platform::TipoCampo::Inteiro, 0});
    platform::Dataset d;
    d.nome = QStringLiteral("fxrelatorio");
    d.definir(std::move(defs));
    for (const LinhaRelatorio& linha : linhas) {
        const int r = d.novaLinha();
        for (int i = 0; i < 10; ++i) d.gravar(r, QStringLiteral("LINHA%1").arg(i + 1), linha.LINHA[size_t(i)]);
        for (int i = 0; i < 42; ++i)
            if (const auto& v = linha.VALOR[size_t(i)]) d.gravar(r, QStringLiteral("VALOR%1").arg(i + 1), v->toDouble());
        d.gravar(r, QStringLiteral("TEXTO_GRANDE"), linha.TEXTO_GRANDE);
        // As with VALOR, an absent TP is not written at all, so it is not passed off as 0.
        if (linha.TP) d.gravar(r, QStringLiteral("TP"), *linha.TP);
    }
    return d;
}

platform::Dataset datasetEmitente(db::Conexao& Conexao)
{
    // The sort is applied before FIRST 1, so with several rows the one with the lowest CODIGO is
    // taken on every run.
    db::Consulta q(Conexao, QStringLiteral(
        "SELECT FIRST 1 CODIGO, NOME, FANTASIA, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE, IE, CELULAR, FAX, "
        "CPF, RG, INSC_MUNICIPAL, CNPJ, EMAIL, HOMEPAGE, RESPONSAVEL, LOGO, NUMERO, COMPLEMENTO, CONTRIBUINTE_IPI, "
        "SUBSTITUTO_TRIBUTARIO, COMENTARIOS, DATAHORA_INICIAL, DATAHORA_FINAL, DATA_INVENTARIO, DATA_ABERTURA, "
        "ESTOQUE, VALOR, CONHECIMENTO, COD_MUNICIPIO_IBGE, IBGE, EMAIL_FINANCEIRO FROM c999999 ORDER BY CODIGO"));
    return datasetDeConsulta(QStringLiteral("fxemitente"), q);
}

void definirMascaras(platform::Dados& dados, const QString& mascaraValor, const QString& mascaraQtde)
{
    // Stored without the "$" that a template writes before the name.
    dados.variaveis.insert(QStringLiteral("mascara_valor"), mascaraValor);
    dados.variaveis.insert(QStringLiteral("mascara_qtde"), mascaraQtde);
}

void definirAutentica(FuncaoAutentica f) { autentica() = std::move(f); }

const FuncaoAutentica& autenticaInstalada() { return autentica(); }

void definirEditorRelatorios(const QString& programa) { editor() = programa; }

void editarRelatorio(const QString& nomeModelo)
{
    // Calling an empty std::function throws std::bad_function_call, so its presence is tested
    // before the release is asked.
    if (!autentica()) {
        funcaoIndisponivel();
        return;
    }
    if (!autentica()(QStringLiteral("Editar Relatórios"), 4)) {
        dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // Looked up only after the release was given, so a refused user gets the refusal whether or
    // not the template exists.
    const QString arquivo = platform::caminhoModelo(nomeModelo);
    if (!QFileInfo::exists(arquivo)) {
        dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Arquivo de relatório não encontrado: ") + arquivo);
        return;
    }
    // The first text that is not empty wins: with no setting, no VISUAL and EDITOR=nano, the
    // program is nano. abridorArquivos comes last, as the desktop's own choice.
    QString programa = editor();
    if (programa.isEmpty()) programa = qEnvironmentVariable("VISUAL");
    if (programa.isEmpty()) programa = qEnvironmentVariable("EDITOR");
    if (programa.isEmpty()) programa = abridorArquivos();
    // programa is a single program name, not a command line, because the arguments travel in their
    // own list. Without waiting, the screen stays usable, and only a failed start is reported.
    if (!WinExecAndWait(programa, {arquivo}, false))
        dialogos().erro(QStringLiteral("Erro!"),
                        QStringLiteral("Não foi possível abrir o editor de relatórios (%1).").arg(programa));
}

// Converts at once, so bytes_ holds the final printer bytes in call order; returning the object
// lets calls be chained. An empty text gives a blank line.
TextoImpressora& TextoImpressora::linha(const QString& t)
{
    bytes_ += paraPaginaImpressora(t);
    bytes_ += "\r\n";
    return *this;
}

TextoImpressora& TextoImpressora::texto(const QString& t)
{
    bytes_ += paraPaginaImpressora(t);
    return *this;
}

// Bypasses paraPaginaImpressora, since converting a control sequence as text could alter its
// bytes.
TextoImpressora& TextoImpressora::controle(const QByteArray& b)
{
    bytes_ += b;
    return *this;
}

// Leaves bytes_ as it is, so a second call sends the same text again.
void TextoImpressora::enviar(const QString& porta) const { platform::imprimirBruto(porta, bytes_); }

}  // namespace core
