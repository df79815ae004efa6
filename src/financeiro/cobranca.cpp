/*
 * Keeps the collection settings of c000064: lists them beside their bank accounts, saves and
 * deletes them, and loads one as the print positions of the pre-printed form. The suffix table at
 * the top feeds both the list of writable columns and the position reader, so a form field is
 * named in one place. Saving builds its SQL from that fixed column list and takes just the values
 * from the caller's map. Saving and deleting each run in a transaction of their own; the reads go
 * straight to the connection.
 */
#include "financeiro/cobranca.h"

#include "core/cadastro.h"
#include "core/documentos.h"
#include "core/erro.h"
#include "core/texto.h"

namespace financeiro {

namespace {

// Column suffixes of the LIN_/COL_ pairs, in the order of CampoPreImpresso;
// the payer boxes were named CEDENTE on the form's first layout.
const char* const kSufixos[] = {"VENCIMENTO", "DATADOC", "NUMERO",  "ESPDOC", "ACEITE",  "ESP",
                                "QTDE",       "VALOR",   "VALORDOC", "DESCONTO", "OUTRAS", "MORA",
                                "OUTROS",     "COBRADO", "CEDENTE", "CEDENTEENDER"};

// The columns the settings screen edits (the numbering columns the slip
// routes rewrite are among them: the screen may set them by hand).
QStringList colunasEditaveis() {
    QStringList c{QStringLiteral("DESCRICAO"), QStringLiteral("CODCONTA"), QStringLiteral("CODCONTADIG"),
                  QStringLiteral("AGENCIADIG"), QStringLiteral("CODIGO_CEDENTE"), QStringLiteral("CNPJ"),
                  QStringLiteral("CONVENIO"), QStringLiteral("ARQUIVO_LOGOMARCA"), QStringLiteral("TIPO_BOLETO"),
                  QStringLiteral("NOSSONUMERO_INICIO"), QStringLiteral("NOSSONUMERO_FIM"),
                  QStringLiteral("NOSSONUMERO_PROXIMO"), QStringLiteral("VARIACAO_MODALIDADE"),
                  QStringLiteral("MARGEM_SUPERIOR"), QStringLiteral("REMESSA_UTILIZA"), QStringLiteral("REMESSA_LOCAL"),
                  QStringLiteral("REMESSA_SEQUENCIA"), QStringLiteral("REMESSA_LAYOUT"),
                  QStringLiteral("RETORNO_UTILIZA"), QStringLiteral("RETORNO_LOCAL"), QStringLiteral("RETORNO_LAYOUT"),
                  QStringLiteral("DEMONSTRATIVO_TIPO"), QStringLiteral("TIPO"), QStringLiteral("COL_INSTRUCOES"),
                  QStringLiteral("ENTRE_LINHAS"), QStringLiteral("ACERTO_ENTRE_LINHAS")};
    for (int i = 1; i <= 3; ++i) c << QStringLiteral("INSTRUCOES_%1").arg(i) << QStringLiteral("LIN_INST%1").arg(i);
    for (int i = 1; i <= 8; ++i) c << QStringLiteral("DEMONSTRATIVO_%1").arg(i);
    // Each suffix gives a line and a column setting, so "VALOR" adds LIN_VALOR and COL_VALOR.
    for (const char* s : kSufixos) c << QStringLiteral("LIN_") + QLatin1String(s) << QStringLiteral("COL_") + QLatin1String(s);
    return c;
}

}  // namespace

// The left join keeps a configuration whose account is missing from c000041; its account columns
// then come back null.
QList<QVariantMap> listarConfigCobranca(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select c.*, cc.NOME_AGENCIA as banco, cc.AGENCIA as agencia, "
                                           "cc.CODBANCO as codigo_banco, cc.TITULAR as titular from c000064 c "
                                           "left join c000041 cc on cc.CONTA = c.CODCONTA order by c.CODIGO"));
    QList<QVariantMap> linhas;
    while (q.proxima()) {
        QVariantMap l;
        // Keys are put in upper case, so the aliases arrive as BANCO, AGENCIA, CODIGO_BANCO and
        // TITULAR. Should two columns share a name, the later one replaces the earlier in the map.
        for (int i = 0; i < q.colunas(); ++i) l.insert(q.nomeColuna(i).toUpper(), q.valor(i));
        linhas << l;
    }
    return linhas;
}

// An update needs `lida`; an insert does not look at it. Editable columns absent from `linha` are
// left out of the statement, so an update with a partial map leaves their stored values alone.
void gravarConfigCobranca(db::Conexao& conexao, const QVariantMap& linha, bool novo, const QVariantMap* lida) {
    if (!novo)
        core::exigirLinhaLida(lida, QStringLiteral("c000064"));
    const QStringList colunas = colunasEditaveis();
    QStringList usadas;
    for (const QString& c : colunas)
        if (linha.contains(c)) usadas << c;
    QString sql;
    if (novo) {
        // The second join puts the colon between names: DESCRICAO and CNPJ give "values (:CODIGO,
        // :DESCRICAO, :CNPJ)".
        sql = QStringLiteral("insert into c000064 (CODIGO, %1) values (:CODIGO, :%2)")
                  .arg(usadas.join(QStringLiteral(", ")), usadas.join(QStringLiteral(", :")));
    } else {
        QStringList sets;
        for (const QString& c : usadas) sets << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral("update c000064 set %1 where CODIGO = :CODIGO").arg(sets.join(QStringLiteral(", ")));
    }
    db::Transacao t(conexao);
    // The comparison runs inside the transaction that updates, and its CODIGO is taken from
    // `linha`, so the row compared is the row about to be written.
    if (!novo) {
        core::LinhaLida l = *lida;
        l.insert(QStringLiteral("CODIGO"), linha.value(QStringLiteral("CODIGO")));
        core::conferirLinhaLida(t, QStringLiteral("c000064"), usadas, l);
    }
    db::Consulta q(t, sql);
    q.param(QStringLiteral("CODIGO"), linha.value(QStringLiteral("CODIGO")));
    for (const QString& c : usadas) q.param(c, linha.value(c));
    // Throwing here skips confirmar, so a statement that touched no row is never reported as
    // saved.
    if (q.executar() == 0) throw core::RegistroAlterado();
    t.confirmar();
}

QVariantMap contaDoCedente(db::Conexao& conexao, const QString& conta) {
    db::Consulta q(conexao, QStringLiteral("select CONTA, CONTADIG, NOME_AGENCIA, AGENCIA, CODBANCO, TITULAR "
                                           "from c000041 where CONTA = :conta"));
    q.param(QStringLiteral("conta"), conta.trimmed());
    if (!q.proxima()) return {};
    return {{QStringLiteral("CONTA"), q.texto(QStringLiteral("CONTA"))},
            {QStringLiteral("CONTADIG"), q.texto(QStringLiteral("CONTADIG"))},
            {QStringLiteral("BANCO"), q.texto(QStringLiteral("NOME_AGENCIA"))},
            {QStringLiteral("AGENCIA"), q.texto(QStringLiteral("AGENCIA"))},
            {QStringLiteral("CODIGO_BANCO"), q.texto(QStringLiteral("CODBANCO"))},
            {QStringLiteral("TITULAR"), q.texto(QStringLiteral("TITULAR"))}};
}

// A code that matches no row is not an error: the delete affects nothing and still commits.
void excluirConfigCobranca(db::Conexao& conexao, const QString& codigo) {
    db::Transacao t(conexao);
    db::Consulta q(t, QStringLiteral("delete from c000064 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    q.executar();
    t.confirmar();
}

ConfigPreImpresso lerConfigPreImpresso(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select * from c000064 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima()) throw core::Erro(QStringLiteral("Cedente/Conta não localizado!"));
    ConfigPreImpresso c;
    // The index serves both as enum value and as place in kSufixos. A field added to one must be
    // added to the other at the same position, or the positions read shift to the wrong boxes.
    for (int i = 0; i < SACADO_ENDER + 1; ++i) {
        const QString s = QLatin1String(kSufixos[i]);
        c.posicoes[i] = {static_cast<int>(q.inteiro(QStringLiteral("LIN_") + s)),
                         static_cast<int>(q.inteiro(QStringLiteral("COL_") + s))};
    }
    const int colInst = static_cast<int>(q.inteiro(QStringLiteral("COL_INSTRUCOES")));
    // The six instruction lines have a LIN_ column each but share COL_INSTRUCOES. INST1 to INST6
    // must stay consecutive for INST1 + i to reach them.
    for (int i = 0; i < 6; ++i)
        c.posicoes[INST1 + i] = {static_cast<int>(q.inteiro(QStringLiteral("LIN_INST%1").arg(i + 1))), colInst};
    c.ENTRE_LINHAS = static_cast<int>(q.inteiro(QStringLiteral("ENTRE_LINHAS")));
    c.ACERTO_ENTRE_LINHAS = static_cast<int>(q.inteiro(QStringLiteral("ACERTO_ENTRE_LINHAS")));
    c.NOSSONUMERO_PROXIMO = q.texto(QStringLiteral("NOSSONUMERO_PROXIMO"));
    c.MARGEM_SUPERIOR = q.texto(QStringLiteral("MARGEM_SUPERIOR"));
    return c;
}

// The empty box is tested first, so it is not reported as an invalid CNPJ. A valid
// "11222333000181" has no "-" and comes back as "11.222.333/0001-81"; an invalid "12.3A" comes
// back as "123" with valido false.
CnpjCedente cnpjCedente(const QString& digitado) {
    if (digitado.trimmed().isEmpty()) return {digitado.trimmed(), true};
    if (!core::TestaCnpj(digitado)) return {core::somenteNumero(digitado), false};
    const QString t = digitado.trimmed();
    if (t.contains(QLatin1Char('-'))) return {t, true};
    return {core::formatarMascara(core::caracteresCnpj(t), QStringLiteral("99.999.999/9999-99")), true};
}

}  // namespace financeiro
