/*
 * Keeps the registry of banks, card administrators and finance companies and produces its lookup
 * definition and printed list. Reads turn rows into Banco through one shared column list, and
 * saves turn Banco back into a row that serves both for binding and for detecting changes made
 * meanwhile. Saving normalises and checks the number first, then compares and writes inside one
 * posting. The report first writes a work row on the local connection, then gathers its datasets
 * and fills the template.
 */
#include "caixa/bancos.h"

#include "caixa/movimento_caixa.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "core/relatorios.h"

namespace caixa {

namespace {

// Shared by the selects and the insert. The insert's list of values in gravarBanco must keep this
// same order, and bancoDe expects all of these columns.
const QString kColunas = QStringLiteral(
    "NUMERO, BANCO, LOGO, FINANCEIRA, CARTAO_CREDITO, RESSARCIMENTO, PRAZO, COMISSAO_DEBITO, REC_DEBITO, "
    "COMISSAO_CREDITO, REC_CREDITO");

Banco bancoDe(const db::Consulta& q) {
    Banco b;
    b.numero = q.texto(QStringLiteral("NUMERO"));
    b.banco = q.texto(QStringLiteral("BANCO"));
    b.logo = q.binario(QStringLiteral("LOGO"));
    b.financeira = static_cast<int>(q.inteiro(QStringLiteral("FINANCEIRA")));
    b.cartao_credito = static_cast<int>(q.inteiro(QStringLiteral("CARTAO_CREDITO")));
    b.ressarcimento = static_cast<int>(q.inteiro(QStringLiteral("RESSARCIMENTO")));
    b.prazo = static_cast<int>(q.inteiro(QStringLiteral("PRAZO")));
    b.comissao_debito = q.real(QStringLiteral("COMISSAO_DEBITO"));
    b.rec_debito = static_cast<int>(q.inteiro(QStringLiteral("REC_DEBITO")));
    b.comissao_credito = q.real(QStringLiteral("COMISSAO_CREDITO"));
    b.rec_credito = static_cast<int>(q.inteiro(QStringLiteral("REC_CREDITO")));
    return b;
}

// The stored columns, bound and compared alike.
core::LinhaLida linhaBanco(const Banco& b, const QString& numero) {
    // The number comes separately because the two uses differ: the write takes the padded number,
    // the comparison the number as it was read. With a stored "1", the comparison looks for "1"
    // while the update writes "001". An empty logo and a ressarcimento of 0 become NULL, on both
    // sides alike, so they do not show up as a change.
    return {{QStringLiteral("NUMERO"), numero},
            {QStringLiteral("BANCO"), b.banco},
            {QStringLiteral("LOGO"), b.logo.isEmpty() ? QVariant() : QVariant(b.logo)},
            {QStringLiteral("FINANCEIRA"), b.financeira},
            {QStringLiteral("CARTAO_CREDITO"), b.cartao_credito},
            {QStringLiteral("RESSARCIMENTO"), b.ressarcimento ? QVariant(b.ressarcimento) : QVariant()},
            {QStringLiteral("PRAZO"), b.prazo},
            {QStringLiteral("COMISSAO_DEBITO"), b.comissao_debito},
            {QStringLiteral("REC_DEBITO"), b.rec_debito},
            {QStringLiteral("COMISSAO_CREDITO"), b.comissao_credito},
            {QStringLiteral("REC_CREDITO"), b.rec_credito}};
}

}  // namespace

QList<Banco> listarBancos(db::Conexao& conexao, const QString& ordem) {
    // Only one of two fixed column names reaches the SQL text, whatever the caller passes;
    // anything other than "BANCO" sorts by number. NUMERO as last key settles equal names.
    const QString coluna = ordem == QLatin1String("BANCO") ? QStringLiteral("BANCO") : QStringLiteral("NUMERO");
    db::Consulta q(conexao, QStringLiteral("select ") + kColunas + QStringLiteral(" from c000013 order by ") + coluna +
                                QStringLiteral(", NUMERO"));
    QList<Banco> r;
    while (q.proxima())
        r << bancoDe(q);
    return r;
}

std::optional<Banco> lerBanco(db::Conexao& conexao, const QString& numero) {
    // Matches the number exactly as stored, without padding: "1" does not find a row kept as
    // "001".
    db::Consulta q(conexao, QStringLiteral("select ") + kColunas + QStringLiteral(" from c000013 where NUMERO = :N"));
    q.param(QStringLiteral("N"), numero);
    if (!q.proxima())
        return std::nullopt;
    return bancoDe(q);
}

QString numeroBanco(const QString& digitado) { return core::zerarcodigo(digitado.trimmed(), 3); }

QString gravarBanco(db::Conexao& conexao, const Banco& b, bool inserindo, const QString& numeroOriginal,
                    const Banco* lido) {
    // Has to come first, since the update further down dereferences lido to compare the row.
    if (!inserindo)
        core::exigirLinhaLida(lido, QStringLiteral("c000013"));
    const QString numero = numeroBanco(b.numero);
    // The padded form is tested too, so "0" is refused just like a blank entry, because it would
    // become "000".
    if (b.numero.trimmed().isEmpty() || numero == QLatin1String("000"))
        throw Recusa(QStringLiteral("Favor informar o número do banco!"));
    // Measured after trimming and padding, so spaces around the typed number do not count.
    if (numero.size() > 3)
        throw Recusa(QStringLiteral("O número do banco tem no máximo 3 dígitos!"));
    {
        // rows of an earlier version may hold the number unpadded ("1" for "001")
        db::Consulta q(conexao, QStringLiteral("select count(*) from c000013 where lpad(trim(NUMERO), 3, '0') = :N "
                                               "and (:NOVO = 1 or NUMERO <> :ORIGINAL)"));
        // For a new row NOVO = 1 makes the second condition true, so each row with this number
        // counts. For an update the row being altered is left out: saving "001" again, or turning
        // a stored "1" into "001", does not clash with itself.
        q.param(QStringLiteral("N"), numero);
        q.param(QStringLiteral("NOVO"), inserindo ? 1 : 0);
        q.param(QStringLiteral("ORIGINAL"), numeroOriginal);
        // The count has no alias in the select, so its column name is asked from the query by
        // position.
        if (q.proxima() && q.inteiro(q.nomeColuna(0)) > 0)
            throw Recusa(QStringLiteral("Já existe um banco cadastrado com este número!"));
    }
    const core::LinhaLida linha = linhaBanco(b, numero);
    core::postar(conexao, [&] {
        // Runs in the same posting as the write and before it, so that the update is not reached
        // when the stored row no longer matches what the screen read.
        if (!inserindo)
            core::conferirLinhaLida(conexao, QStringLiteral("c000013"), linha.keys(),
                                    linhaBanco(*lido, lido->numero), QStringLiteral("NUMERO"));
        // The update finds its row by the original number, because NUMERO itself may be among the
        // changes.
        const QString sql =
            inserindo
                ? QStringLiteral("insert into c000013 (") + kColunas +
                      QStringLiteral(") values (:NUMERO, :BANCO, :LOGO, :FINANCEIRA, :CARTAO_CREDITO, :RESSARCIMENTO, "
                                     ":PRAZO, :COMISSAO_DEBITO, :REC_DEBITO, :COMISSAO_CREDITO, :REC_CREDITO)")
                : QStringLiteral("update c000013 set NUMERO = :NUMERO, BANCO = :BANCO, LOGO = :LOGO, "
                                 "FINANCEIRA = :FINANCEIRA, CARTAO_CREDITO = :CARTAO_CREDITO, "
                                 "RESSARCIMENTO = :RESSARCIMENTO, PRAZO = :PRAZO, COMISSAO_DEBITO = :COMISSAO_DEBITO, "
                                 "REC_DEBITO = :REC_DEBITO, COMISSAO_CREDITO = :COMISSAO_CREDITO, "
                                 "REC_CREDITO = :REC_CREDITO where NUMERO = :ORIGINAL");
        db::Consulta q(conexao, sql);
        // Parameters are named after their columns, so this loop binds either statement. A new
        // column must be added to linhaBanco, to kColunas and to both SQL texts.
        for (auto it = linha.cbegin(); it != linha.cend(); ++it)
            q.param(it.key(), it.value());
        // This parameter exists only in the update; the insert has no place for it.
        if (!inserindo)
            q.param(QStringLiteral("ORIGINAL"), numeroOriginal);
        q.executar();
    });
    // The caller should go on with this number, not the typed one: after entering "1", the row is
    // found under "001".
    return numero;
}

void excluirBanco(db::Conexao& conexao, const QString& numero) {
    core::postar(conexao, [&] {
        // Takes the number as stored. A number that matches no row deletes nothing, and that is
        // not reported here.
        db::Consulta q(conexao, QStringLiteral("delete from c000013 where NUMERO = :N"));
        q.param(QStringLiteral("N"), numero);
        q.executar();
    });
}

core::DefinicaoBusca definicaoBuscaBancos(bool cartao) {
    core::DefinicaoBusca def;
    // The columns with an empty heading are the ones the card variant returns or filters by.
    def.lista = {QStringLiteral("c000013"),
                 {{QStringLiteral("NUMERO"), QStringLiteral("NÚMERO"), {}},
                  {QStringLiteral("BANCO"), QStringLiteral("BANCO"), {}},
                  {QStringLiteral("REC_DEBITO"), QString(), {}},
                  {QStringLiteral("REC_CREDITO"), QString(), {}},
                  {QStringLiteral("COMISSAO_DEBITO"), QString(), {}},
                  {QStringLiteral("COMISSAO_CREDITO"), QString(), {}},
                  {QStringLiteral("CARTAO_CREDITO"), QString(), {}}}};
    def.opcoes = {{QStringLiteral("NOME"), QStringLiteral("BANCO")}, {QStringLiteral("NÚMERO"), QStringLiteral("NUMERO")}};
    def.retornos = {{QStringLiteral("NUMERO")}, {QStringLiteral("BANCO")}};
    // The position in retornos is the slot a caller reads, so these must be added after the first
    // two and in this order.
    if (cartao) {
        def.retornos.push_back({QStringLiteral("REC_DEBITO")});
        def.retornos.push_back({QStringLiteral("REC_CREDITO")});
        def.retornos.push_back({QStringLiteral("COMISSAO_DEBITO")});
        def.retornos.push_back({QStringLiteral("COMISSAO_CREDITO")});
        def.filtro = QStringLiteral("CARTAO_CREDITO = 1");
    }
    return def;
}

QString ordemRelatorioBancos(const QString& ordem) {
    // The fallback is the reverse of listarBancos: an unknown or empty order sorts by name here,
    // by number there.
    return ordem == QLatin1String("NUMERO") ? QStringLiteral("NUMERO") : QStringLiteral("BANCO");
}

platform::Documento gerarRelatorioBancos(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QString& ordem) {
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("RELAÇÃO DE BANCOS");
    // Written before datasetRelatorio below reads the local connection, so that the title is there
    // when the report is put together.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    platform::Dados dados;
    {
        // The aliases become the dataset's column names, which the template refers to; renaming
        // one here means changing the template as well.
        db::Consulta q(Conexao, QStringLiteral("select NUMERO as \"NÚMERO\", BANCO as \"NOME DO BANCO\" from c000013 "
                                               "order by ") +
                                    ordemRelatorioBancos(ordem) + QStringLiteral(", NUMERO"));
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsbanco"), q));
    }
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000015.fr3"), platform::SemModelo::RelatorioVazio);
    return platform::montar(modelo, dados);
}

}  // namespace caixa
