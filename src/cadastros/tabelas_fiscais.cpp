// CST, fiscal models and fiscal printers, each write committed alone.
#include "cadastros/tabelas_fiscais.h"

#include "core/cadastro.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/numeros.h"
#include "core/texto.h"

#include <QLocale>
#include <functional>

namespace fiscal {

const QString kCodigoJaCadastrado = QStringLiteral("O código %1 já está cadastrado.");

namespace {

// Runs escrita inside a transaction of its own and commits once it returns. An exception from
// escrita skips the commit and reaches the caller, so checks inside it can stop a write simply by
// throwing.
void sozinho(db::Conexao& conexao, const std::function<void(db::Transacao&)>& escrita) {
    db::Transacao t(conexao);
    escrita(t);
    t.confirmar();
}

// A new row over a code another workstation stored meanwhile would overwrite
// that row: the new one is refused instead.
void recusarCodigoExistente(db::Transacao& t, const QString& tabela, const QString& codigo) {
    // A table name cannot be bound, so it is put into the text and must be a fixed name; the code
    // itself is a parameter. Runs in the caller's transaction, just before the insert.
    db::Consulta q(t, QStringLiteral("select CODIGO from %1 where CODIGO = :C").arg(tabela));
    q.param(QStringLiteral("C"), codigo);
    if (q.proxima())
        throw core::Erro(kCodigoJaCadastrado.arg(codigo));
}

// Blank text becomes null, not 0. Text that is not an integer would become 0, so new values must
// pass conferirModeloFiscal first.
QVariant inteiroOuNulo(const QString& texto) {
    return texto.trimmed().isEmpty() ? QVariant() : QVariant(texto.trimmed().toInt());
}

// One field to check: coluna tells the caller which field was refused, rotulo is the name shown in
// the message, and largura is the longest text allowed.
struct Largura {
    const char* coluna;
    const char* rotulo;
    QString valor;
    int largura;
};

// A code is required; each text fits its column. Firebird would refuse a
// longer one with its own truncation error, in no user's words.
void conferirLarguras(std::initializer_list<Largura> campos) {
    // The first entry must be the code, the only one that is required here, so the list cannot be
    // empty.
    const Largura& codigo = *campos.begin();
    if (codigo.valor.trimmed().isEmpty())
        throw RecusaFiscal(QStringLiteral("Favor informar o campo \"%1\"!").arg(QString::fromUtf8(codigo.rotulo)),
                           QStringLiteral("Atenção"), QString::fromLatin1(codigo.coluna));
    // Counts characters without the surrounding blanks, and a text of exactly largura passes:
    // "060" fits a width of 3, "0600" does not.
    for (const Largura& l : campos)
        if (l.valor.trimmed().size() > l.largura)
            throw RecusaFiscal(QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.")
                                   .arg(QString::fromUtf8(l.rotulo))
                                   .arg(l.largura),
                               QStringLiteral("Atenção"), QString::fromLatin1(l.coluna));
}

// Asks the release before a delete; refused, nothing is touched.
void liberarExclusao(const Autentica& autentica, const QString& operacao) {
    // An empty callback is treated as a refusal and is not called.
    if (!autentica || !autentica(operacao, 4))
        throw RecusaFiscal(kAcessoNaoPermitido, QStringLiteral("Erro!"));
}

}  // namespace

const QString kAcessoNaoPermitido = QStringLiteral("Acesso não permitido!");

void conferirCst(const Cst& cst) {
    conferirLarguras({{"CODIGO", "Código", cst.codigo, 3}, {"SITUACAO", "Descrição", cst.situacao, 90}});
}

void conferirModeloFiscal(const ModeloFiscal& m) {
    // Blank texts are accepted in every field but the code.
    conferirLarguras({{"CODIGO", "Código", m.codigo, 6},
                      {"MODELO", "Modelo", m.modelo, 100},
                      {"SIGLA", "Sigla", m.sigla, 5},
                      {"SINTEGRA", "Sintegra", m.sintegra, 2},
                      {"TIPO_REGISTRO", "Tipo de Registro", m.tipoRegistro, 10}});
    // Stays true for a blank sequence, which is allowed and stored as null. The number that toInt
    // returns is not needed, only its flag: "12" passes, while "12a" or a value too large for an
    // int is refused.
    bool inteiro = true;
    if (!m.sequenciaNf.trimmed().isEmpty())
        m.sequenciaNf.trimmed().toInt(&inteiro);
    if (!inteiro)
        throw RecusaFiscal(QStringLiteral("O campo \"Sequência NF\" deve ser um número inteiro."), QStringLiteral("Atenção"),
                           QStringLiteral("SEQUENCIANF"));
}

std::vector<Cst> lerCsts(db::Conexao& conexao) {
    std::vector<Cst> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SITUACAO from c000083 order by CODIGO"));
    while (q.proxima())
        r.push_back({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("SITUACAO"))});
    return r;
}

std::vector<ModeloFiscal> lerModelosFiscais(db::Conexao& conexao) {
    std::vector<ModeloFiscal> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, MODELO, SIGLA, SINTEGRA, TIPO_REGISTRO, SEQUENCIANF "
                                           "from c000082 order by CODIGO"));
    while (q.proxima()) {
        // Null becomes empty text and 0 becomes "0", so the two remain distinct when inteiroOuNulo
        // converts them back for saving.
        const QVariant seq = q.valor(QStringLiteral("SEQUENCIANF"));
        r.push_back({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("MODELO")), q.texto(QStringLiteral("SIGLA")),
                     q.texto(QStringLiteral("SINTEGRA")), q.texto(QStringLiteral("TIPO_REGISTRO")),
                     seq.isNull() ? QString() : QString::number(seq.toLongLong())});
    }
    return r;
}

// The delete for a user: it asks the release first and logs at the end. The overload that takes
// only a connection does neither.
void excluirCst(const ConexoesFiscais& c, const QString& codigo, const Autentica& autentica) {
    liberarExclusao(autentica, QStringLiteral("Excluir CST"));
    // Declared outside the transaction because the log line needs the description after the row is
    // gone.
    QString descricao;
    sozinho(c.Conexao, [&](db::Transacao& t) {
        db::Consulta q(t, QStringLiteral("select SITUACAO from c000083 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        // Read before the delete, in the same transaction. If the code is not stored, the
        // description stays empty.
        if (q.proxima())
            descricao = q.texto(QStringLiteral("SITUACAO"));
        db::Consulta(t, QStringLiteral("delete from c000083 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
    // Reached only after the commit; an exception in the transaction leaves no log line.
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu CST - ") + descricao, 3);
}

// Follows the same steps as excluirCst: release, description read before the delete, commit, then
// log.
void excluirModeloFiscal(const ConexoesFiscais& c, const QString& codigo, const Autentica& autentica) {
    liberarExclusao(autentica, QStringLiteral("Excluir Modelo"));
    QString descricao;
    sozinho(c.Conexao, [&](db::Transacao& t) {
        db::Consulta q(t, QStringLiteral("select MODELO from c000082 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        if (q.proxima())
            descricao = q.texto(QStringLiteral("MODELO"));
        db::Consulta(t, QStringLiteral("delete from c000082 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu Modelo Fiscal - ") + descricao, 3);
}

// Fixes the order of Aliquota::taxas: the rate at index i belongs to the column at index i.
// Reading, checking, comparing and writing all walk this list, so its order must also match
// whatever fills taxas.
const QStringList kColunasAliquota = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
    QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
    QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
    QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
    QStringLiteral("SP"), QStringLiteral("TOC"), QStringLiteral("EX")};

// Turns a state into a column name that can be put into SQL, and returns empty text for anything
// not in the list. " sp " gives "SP" and "to" gives "TOC", while "TOC" itself is refused because a
// state has two letters.
QString colunaAliquota(const QString& uf) {
    const QString u = uf.trimmed().toUpper();
    // "TO" is a reserved word of the engine's SQL: the column is TOC
    const QString c = u == QLatin1String("TO") ? QStringLiteral("TOC") : u;
    return u.size() == 2 && kColunasAliquota.contains(c) ? c : QString();
}

QString ufEmitente(db::Conexao& conexao) {
    // Takes a single row; without one the result is empty text, the same as for a blank UF.
    db::Consulta q(conexao, QStringLiteral("select first 1 UF from c999999"));
    return q.proxima() ? q.texto(QStringLiteral("UF")).trimmed() : QString();
}

namespace {

// Shortest text that reads back as the same number, so a row shown and saved
// unchanged compares equal with what is stored.
QString textoNumero(const QVariant& v) {
    // Null gives empty text, which gravarAliquota stores as null again, so a missing rate does not
    // turn into 0. The number is written in the default locale.
    return v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QString colunasAliquota() { return QStringLiteral("CODIGO, TRIBUTADO, ") + kColunasAliquota.join(QStringLiteral(", ")); }

}  // namespace

std::vector<Aliquota> lerAliquotas(db::Conexao& conexao) {
    std::vector<Aliquota> r;
    db::Consulta q(conexao, QStringLiteral("select %1 from c000023 order by CODIGO").arg(colunasAliquota()));
    while (q.proxima()) {
        Aliquota a{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("TRIBUTADO")), {}};
        // Filled in list order, since taxas has no column names of its own.
        for (const QString& c : kColunasAliquota)
            a.taxas << textoNumero(q.valor(c));
        r.push_back(a);
    }
    return r;
}

// Inserts when lida is null, otherwise updates the row that was read. All texts are checked and
// converted before the transaction opens, so a refused entry never touches the database.
void gravarAliquota(db::Conexao& conexao, const Aliquota& a, const Aliquota* lida) {
    conferirLarguras({{"CODIGO", "Código", a.codigo, 5}, {"TRIBUTADO", "Tributado", a.tributado, 1}});
    QVariantList taxas;
    for (int i = 0; i < kColunasAliquota.size(); ++i) {
        // value(i) gives an empty text past the end of the list, so a short taxas leaves the
        // remaining rates null.
        const QString t = a.taxas.value(i).trimmed();
        const std::optional<double> v = t.isEmpty() ? std::nullopt : core::numeroDigitado(t);
        // Tells a blank rate, which is accepted, from text that cannot be read as a number, which
        // is refused under its column's name.
        if (!t.isEmpty() && !v)
            throw RecusaFiscal(QStringLiteral("O campo \"%1\" deve ser um número.").arg(kColunasAliquota[i]),
                               QStringLiteral("Atenção"), kColunasAliquota[i]);
        taxas << (v ? QVariant(*v) : QVariant());
    }
    sozinho(conexao, [&](db::Transacao& t) {
        if (lida) {
            // Rebuilds the row as the screen read it, with blank rates as null, so that it can be
            // compared with what is stored now.
            core::LinhaLida linha{{QStringLiteral("CODIGO"), lida->codigo}, {QStringLiteral("TRIBUTADO"), lida->tributado}};
            for (int i = 0; i < kColunasAliquota.size(); ++i) {
                const QString v = lida->taxas.value(i).trimmed();
                linha.insert(kColunasAliquota[i], v.isEmpty() ? QVariant() : QVariant(core::numeroDigitado(v).value_or(0)));
            }
            // CODIGO is in linha but not among the compared columns, because it serves to find the
            // row.
            core::conferirLinhaLida(t, QStringLiteral("c000023"), QStringList{QStringLiteral("TRIBUTADO")} + kColunasAliquota,
                                    linha);
        } else {
            recusarCodigoExistente(t, QStringLiteral("c000023"), a.codigo.trimmed());
        }
        // One list gives the columns and the placeholders for both statements, so they cannot get
        // out of step.
        QStringList nomes{QStringLiteral("CODIGO"), QStringLiteral("TRIBUTADO")};
        nomes << kColunasAliquota;
        QString sql;
        if (lida) {
            QStringList sets;
            // Both markers take the same name: "SP" gives "SP = :SP".
            for (const QString& n : nomes)
                sets << QStringLiteral("%1 = :%1").arg(n);
            // The code itself may be changed, so the row is found by the code that was read, under
            // a separate parameter, while :CODIGO carries the new one.
            sql = QStringLiteral("update c000023 set %1 where CODIGO = :CODIGO_LIDO").arg(sets.join(QStringLiteral(", ")));
        } else {
            // The first colon is in the pattern and the others come from the separator, giving
            // ":CODIGO, :TRIBUTADO, :AC" and so on.
            sql = QStringLiteral("insert into c000023 (%1) values (:%2)")
                      .arg(nomes.join(QStringLiteral(", ")), nomes.join(QStringLiteral(", :")));
        }
        db::Consulta q(t, sql);
        q.param(QStringLiteral("CODIGO"), a.codigo.trimmed()).param(QStringLiteral("TRIBUTADO"), a.tributado.trimmed());
        for (int i = 0; i < kColunasAliquota.size(); ++i)
            q.param(kColunasAliquota[i], taxas[i]);
        // Only the update has this placeholder.
        if (lida)
            q.param(QStringLiteral("CODIGO_LIDO"), lida->codigo);
        q.executar();
    });
}

// Asks the release before opening the transaction. It receives no log connection and writes no log
// line.
void excluirAliquota(db::Conexao& conexao, const QString& codigo, const Autentica& autentica) {
    liberarExclusao(autentica, QStringLiteral("Excluir aliquota"));
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000023 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
}

// Inserts when lido is null, otherwise updates. The check on the stored row, or on the code being
// free, shares the transaction with the write, so a throw there leaves nothing written.
void gravarCst(db::Conexao& conexao, const Cst& cst, const Cst* lido) {
    conferirCst(cst);
    sozinho(conexao, [&](db::Transacao& t) {
        // Only SITUACAO is compared; CODIGO finds the row.
        if (lido)
            core::conferirLinhaLida(t, QStringLiteral("c000083"), {QStringLiteral("SITUACAO")},
                                    {{QStringLiteral("CODIGO"), lido->codigo}, {QStringLiteral("SITUACAO"), lido->situacao}});
        else
            recusarCodigoExistente(t, QStringLiteral("c000083"), cst.codigo);
        // :C is the new code and :C0 the one that was read, so an update can also change the code.
        // The description is stored in upper case.
        db::Consulta(t, lido ? QStringLiteral("update c000083 set CODIGO = :C, SITUACAO = :S where CODIGO = :C0")
                             : QStringLiteral("insert into c000083 (CODIGO, SITUACAO) values (:C, :S)"))
            .param(QStringLiteral("C"), cst.codigo)
            .param(QStringLiteral("S"), core::maiusculas(cst.situacao))
            .param(QStringLiteral("C0"), lido ? lido->codigo : QString())
            .executar();
    });
}

// The bare delete, with no release and no log; the overload with ConexoesFiscais adds both.
void excluirCst(db::Conexao& conexao, const QString& codigo) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000083 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
}

// Follows gravarCst: validation outside the transaction, then either the comparison or the check
// for an existing code, then the write.
void gravarModeloFiscal(db::Conexao& conexao, const ModeloFiscal& m, const ModeloFiscal* lido) {
    conferirModeloFiscal(m);
    sozinho(conexao, [&](db::Transacao& t) {
        // The sequence is converted as it is for saving, so a blank one is compared as null and
        // not as an empty text.
        if (lido)
            core::conferirLinhaLida(t, QStringLiteral("c000082"),
                                    {QStringLiteral("MODELO"), QStringLiteral("SIGLA"), QStringLiteral("SINTEGRA"),
                                     QStringLiteral("TIPO_REGISTRO"), QStringLiteral("SEQUENCIANF")},
                                    {{QStringLiteral("CODIGO"), lido->codigo},
                                     {QStringLiteral("MODELO"), lido->modelo},
                                     {QStringLiteral("SIGLA"), lido->sigla},
                                     {QStringLiteral("SINTEGRA"), lido->sintegra},
                                     {QStringLiteral("TIPO_REGISTRO"), lido->tipoRegistro},
                                     {QStringLiteral("SEQUENCIANF"), inteiroOuNulo(lido->sequenciaNf)}});
        else
            recusarCodigoExistente(t, QStringLiteral("c000082"), m.codigo);
        // As with the CST, the where clause uses the code that was read, which lets the update
        // change it.
        db::Consulta(t, lido ? QStringLiteral("update c000082 set CODIGO = :C, MODELO = :M, SIGLA = :S, SINTEGRA = :I, "
                                              "TIPO_REGISTRO = :T, SEQUENCIANF = :Q where CODIGO = :C0")
                             : QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA, TIPO_REGISTRO, "
                                              "SEQUENCIANF) values (:C, :M, :S, :I, :T, :Q)"))
            .param(QStringLiteral("C"), m.codigo.trimmed())
            .param(QStringLiteral("M"), m.modelo)
            .param(QStringLiteral("S"), m.sigla)
            .param(QStringLiteral("I"), m.sintegra)
            .param(QStringLiteral("T"), m.tipoRegistro)
            .param(QStringLiteral("Q"), inteiroOuNulo(m.sequenciaNf))
            .param(QStringLiteral("C0"), lido ? lido->codigo : QString())
            .executar();
    });
}

// Deletes without release or log, unlike the overload with ConexoesFiscais.
void excluirModeloFiscal(db::Conexao& conexao, const QString& codigo) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("delete from c000082 where CODIGO = :C")).param(QStringLiteral("C"), codigo).executar();
    });
}

// Printers are only inserted or deleted here; there is no update, and no check for an equal pair
// before the insert.
void gravarImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e) {
    sozinho(conexao, [&](db::Transacao& t) {
        db::Consulta(t, QStringLiteral("insert into c000081 (SERIE_EMPRESA, SERIE_EQUIPAMENTO) values (:E, :Q)"))
            .param(QStringLiteral("E"), e.serieEmpresa)
            .param(QStringLiteral("Q"), e.serieEquipamento)
            .executar();
    });
}

void excluirImpressoraFiscal(db::Conexao& conexao, const ImpressoraFiscal& e) {
    sozinho(conexao, [&](db::Transacao& t) {
        // The two serial numbers together identify the printer, so a row that shares just one of
        // them is kept.
        db::Consulta(t, QStringLiteral("delete from c000081 where SERIE_EMPRESA = :E and SERIE_EQUIPAMENTO = :Q"))
            .param(QStringLiteral("E"), e.serieEmpresa)
            .param(QStringLiteral("Q"), e.serieEquipamento)
            .executar();
    });
}

}  // namespace fiscal

namespace fiscal {

const QString kCfopJaCadastrada = QStringLiteral("CFOP já Cadastrada! Verifique...");
const QString kTipoCfopInvalido = QStringLiteral("Favor digitar 1,2,3 ou 4!");

namespace {

// Ties a column of c000030 to its label and to the Cfop member that holds it. The member pointer
// lets the same loops read, check, compare and write every field.
struct CampoTexto {
    const char* coluna;
    const char* rotulo;
    QString Cfop::* valor;
    int largura;
};

// Adding an entry here brings the field into reading, the width check, the comparison and both
// statements, so the column must exist in the table. CFOP is the key and is skipped only in the
// comparison.
const CampoTexto kTextosCfop[] = {
    {"CFOP", "CFOP", &Cfop::cfop, 5},
    {"NATUREZA", "Natureza", &Cfop::natureza, 200},
    {"OBS1", "Observações (linha 1)", &Cfop::obs1, 80},
    {"OBS2", "Observações (linha 2)", &Cfop::obs2, 80},
    {"OBS3", "Observações (linha 3)", &Cfop::obs3, 80},
    {"OBS4", "Observações (linha 4)", &Cfop::obs4, 80},
    {"ST", "CST Principal", &Cfop::st, 11},
    {"CLASSIFICACAO_FISCAL", "Classificação Fiscal", &Cfop::classificacaoFiscal, 20},
    {"SIMPLIFICADO", "Simplificado", &Cfop::simplificado, 50},
};

// Rates are kept as text in Cfop and stored as numbers. They are checked for being readable
// numbers, and the width of 0 is not used.
const CampoTexto kTaxasCfop[] = {
    {"ICMS", "ICMS", &Cfop::icms, 0},
    {"REDUCAO_ICMS", "ICMS Reduzido", &Cfop::reducaoIcms, 0},
    {"MARGEM_AGREGADA", "Margem Agregada ST", &Cfop::margemAgregada, 0},
};

// The labels contain accents, so the literals are read as UTF-8.
QString u(const char* t) { return QString::fromUtf8(t); }

// Blank gives null. Any other text must already be known to read as a number, because the result
// is dereferenced without a test; conferirCfop ensures this for the row being saved.
QVariant taxa(const QString& digitado) {
    if (digitado.trimmed().isEmpty())
        return {};
    return *core::numeroDigitado(digitado);
}

// Shows two decimals in the default locale, so 18 appears with two zeros after the separator. Null
// stays blank, which taxa turns back into null.
QString textoTaxa(const db::Consulta& q, const char* coluna) {
    const QVariant v = q.valor(u(coluna));
    return v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'f', 2);
}

// The callers below pass level 1 for an insert, 2 for a change and 3 for a delete.
void logar(const ConexoesFiscais& c, const QString& acao, const QString& natureza, int nivel) {
    core::logUC(c.conn, c.idUC, acao + natureza, nivel);
}

}  // namespace

// Answers for the moment of the call only; gravarCfop looks again inside its own transaction
// before inserting.
bool cfopExiste(db::Conexao& conexao, const QString& cfop) {
    db::Consulta q(conexao, QStringLiteral("select CFOP from c000030 where CFOP = :C"));
    q.param(QStringLiteral("C"), cfop.trimmed());
    return q.proxima();
}

std::optional<Cfop> lerCfop(db::Conexao& conexao, const QString& cfop) {
    // Selects every column, as the fields wanted are picked by name from the two tables above.
    db::Consulta q(conexao, QStringLiteral("select * from c000030 where CFOP = :C"));
    q.param(QStringLiteral("C"), cfop);
    if (!q.proxima())
        return std::nullopt;
    Cfop c;
    for (const CampoTexto& t : kTextosCfop)
        c.*t.valor = q.texto(u(t.coluna));
    for (const CampoTexto& t : kTaxasCfop)
        c.*t.valor = textoTaxa(q, t.coluna);
    // A null type becomes blank text and not "0", so conferirCfop reports it as missing when the
    // row is saved.
    const QVariant tipo = q.valor(QStringLiteral("TIPO"));
    c.tipo = tipo.isNull() ? QString() : QString::number(tipo.toInt());
    return c;
}

// Blank passes here, as its absence has its own message in conferirCfop. "3" is accepted; "0", "5"
// and "12" are refused.
void conferirTipoCfop(const QString& tipo) {
    const QString t = tipo.trimmed();
    if (!t.isEmpty() && (t.size() != 1 || t[0] < QLatin1Char('1') || t[0] > QLatin1Char('4')))
        throw RecusaCfop(kTipoCfopInvalido, QStringLiteral("Atenção"), QStringLiteral("TIPO"));
}

// Stops at the first problem, in this order: required fields, type, widths, rates. The exception
// carries the column name so that the caller can tell which field it concerns.
void conferirCfop(const Cfop& c) {
    const struct {
        QString Cfop::* valor;
        const char* coluna;
        const char* texto;
    } obrigatorios[] = {{&Cfop::cfop, "CFOP", "Favor informar o CFOP!"},
                        {&Cfop::natureza, "NATUREZA", "Favor informar a Natureza da Operação!"},
                        {&Cfop::tipo, "TIPO", "Favor informar o Tipo de Operação!"}};
    for (const auto& o : obrigatorios)
        if ((c.*o.valor).trimmed().isEmpty())
            throw RecusaCfop(u(o.texto), QStringLiteral("Atenção"), u(o.coluna));
    conferirTipoCfop(c.tipo);
    // Measured on the trimmed text, which is also what gravarCfop stores.
    for (const CampoTexto& t : kTextosCfop)
        if ((c.*t.valor).trimmed().size() > t.largura)
            throw RecusaCfop(QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.").arg(u(t.rotulo)).arg(t.largura),
                             QStringLiteral("Atenção"), u(t.coluna));
    // A blank rate is accepted and stored as null. This test must run before taxa is called on the
    // same fields.
    for (const CampoTexto& t : kTaxasCfop)
        if (!(c.*t.valor).trimmed().isEmpty() && !core::numeroDigitado(c.*t.valor))
            throw RecusaCfop(QStringLiteral("O campo \"%1\" deve ser um número.").arg(u(t.rotulo)), QStringLiteral("Atenção"),
                             u(t.coluna));
}

// Inserts when lido is null, otherwise updates the row read. Checks come first, then one
// transaction for the comparison and the write, then the log line.
void gravarCfop(const ConexoesFiscais& c, const Cfop& cfop, const Cfop* lido) {
    conferirCfop(cfop);
    sozinho(c.Conexao, [&](db::Transacao& t) {
        if (lido) {
            // The row as the screen read it, with type and rates turned back into numbers so they
            // are compared as such.
            core::LinhaLida linha{{QStringLiteral("CFOP"), lido->cfop},
                                  {QStringLiteral("TIPO"), lido->tipo.toInt()}};
            QStringList colunas{QStringLiteral("TIPO")};
            // The key is already in linha and is used to find the row, so it is not listed among
            // the compared columns.
            for (const CampoTexto& k : kTextosCfop)
                if (k.valor != &Cfop::cfop) {
                    colunas << u(k.coluna);
                    linha.insert(u(k.coluna), lido->*k.valor);
                }
            for (const CampoTexto& k : kTaxasCfop) {
                colunas << u(k.coluna);
                linha.insert(u(k.coluna), taxa(lido->*k.valor));
            }
            // The last argument names the key column, since this table is keyed by CFOP and not by
            // CODIGO.
            core::conferirLinhaLida(t, QStringLiteral("c000030"), colunas, linha, QStringLiteral("CFOP"));
        } else {
            // Looked up within the transaction of the insert; the throw ends it without a commit.
            db::Consulta q(t, QStringLiteral("select CFOP from c000030 where CFOP = :C"));
            q.param(QStringLiteral("C"), cfop.cfop.trimmed());
            if (q.proxima())
                throw RecusaCfop(kCfopJaCadastrada, QStringLiteral("Atenção!"), QStringLiteral("CFOP"));
        }
        // The columns to write, this time including CFOP, unlike the list compared above.
        QStringList colunas{QStringLiteral("TIPO")};
        for (const CampoTexto& k : kTextosCfop)
            colunas << u(k.coluna);
        for (const CampoTexto& k : kTaxasCfop)
            colunas << u(k.coluna);
        QString sql;
        if (lido) {
            QStringList sets;
            for (const QString& k : colunas)
                sets << QStringLiteral("%1 = :%1").arg(k);
            // :CFOP carries the new code and :CFOP_LIDO the one that was read, so the code itself
            // can be changed.
            sql = QStringLiteral("update c000030 set %1 where CFOP = :CFOP_LIDO").arg(sets.join(QStringLiteral(", ")));
        } else {
            // Joining with ", :" after the first colon gives ":TIPO, :CFOP, :NATUREZA" and so on,
            // in the order of the column list.
            sql = QStringLiteral("insert into c000030 (%1) values (:%2)")
                      .arg(colunas.join(QStringLiteral(", ")), colunas.join(QStringLiteral(", :")));
        }
        db::Consulta q(t, sql);
        // conferirCfop has already limited the type to 1 to 4, so the conversion cannot fail.
        q.param(QStringLiteral("TIPO"), cfop.tipo.trimmed().toInt());
        for (const CampoTexto& k : kTextosCfop)
            q.param(u(k.coluna), (cfop.*k.valor).trimmed());
        // Safe to convert here only because conferirCfop has tested these texts.
        for (const CampoTexto& k : kTaxasCfop)
            q.param(u(k.coluna), taxa(cfop.*k.valor));
        if (lido)
            q.param(QStringLiteral("CFOP_LIDO"), lido->cfop);
        q.executar();
    });
    // Runs after the commit, so a refused or failed save is not logged.
    logar(c, lido ? QStringLiteral("Alterou CFOP - ") : QStringLiteral("Incluiu CFOP - "), cfop.natureza.trimmed(),
          lido ? 2 : 1);
}

// Asks for no release itself, so a caller that needs one must obtain it first.
void excluirCfop(const ConexoesFiscais& c, const QString& cfop) {
    // Kept outside the lambda so that the name is still at hand for the log once the row is
    // deleted.
    QString natureza;
    sozinho(c.Conexao, [&](db::Transacao& t) {
        db::Consulta q(t, QStringLiteral("select NATUREZA from c000030 where CFOP = :C"));
        q.param(QStringLiteral("C"), cfop);
        // Has to be read before the delete; a code that is not stored leaves it empty.
        if (q.proxima())
            natureza = q.texto(QStringLiteral("NATUREZA"));
        db::Consulta(t, QStringLiteral("delete from c000030 where CFOP = :C")).param(QStringLiteral("C"), cfop).executar();
    });
    logar(c, QStringLiteral("Excluiu CFOP - "), natureza, 3);
}

}  // namespace fiscal
