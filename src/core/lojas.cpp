// Stores, their database files and the emitting company.
#include "core/lojas.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "core/erro.h"
#include "core/inicializacao.h"
#include "core/modulo.h"
#include "core/texto.h"
#include "db/banco.h"
#include "platform/caminhos.h"

#include <QFile>

namespace core {

// The main database, a path on the machine that holds the files. parametrosArquivo passes it
// through nomeBancoNoServidor, which swaps it for an alias when there is a server host.
const QString kArquivoServidor = QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE.fdb");
// The reference database that gravarLoja copies to make the database of a new store.
const QString kArquivoReferencia = QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASEREF.fdb");

namespace {

// Upper case is needed: larguras compares the name with the system catalogue as it stands, and the
// catalogue keeps unquoted names in upper case.
const QString kTabelaLoja = QStringLiteral("C000004");
const QString kTabelaEmitente = QStringLiteral("C999999");

// A quoted name must match the catalogue letter for letter, so it should come from colunasTabela
// and not from typed text.
QString aspas(const QString& coluna) { return QLatin1Char('"') + coluna + QLatin1Char('"'); }

// Reads one row as column name and value: the first by CODIGO, or the one the filter picks. A
// filter that is not empty must name :CODIGO, as the code is bound only then. With no such row the
// map is empty, which callers use as the test for existence.
CamposRegistro lerPrimeiro(db::Conexao& conexao, const QString& tabela, const QString& filtro,
                           const QString& codigo) {
    const QStringList colunas = colunasTabela(conexao, tabela);
    QStringList lista;
    for (const QString& c : colunas)
        lista << aspas(c);
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from %2 %3 order by CODIGO")
                                .arg(lista.join(QStringLiteral(", ")), tabela, filtro));
    if (!filtro.isEmpty())
        q.param(QStringLiteral("CODIGO"), codigo);
    CamposRegistro r;
    // The select lists the columns in the order of colunas, so position i of the result belongs to
    // colunas[i].
    if (q.proxima())
        for (int i = 0; i < q.colunas(); ++i)
            r.insert(colunas[i], q.valor(i));
    return r;
}

// Text lengths of a table's text columns, to cut values as a shorter column
// of the emitting company takes them (COMPLEMENTO is 50 in a store, 30 there).
QMap<QString, int> larguras(db::Conexao& conexao, const QString& tabela) {
    // The length belongs to the field's definition in RDB$FIELDS, not to the table's own entry,
    // hence the join. Names in the catalogue are padded with blanks; without trim they would not
    // match the keys used for the lookup.
    db::Consulta q(conexao, QStringLiteral("select trim(rf.RDB$FIELD_NAME) as NOME, f.RDB$CHARACTER_LENGTH as LARGURA "
                                           "from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                                           "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                           "where rf.RDB$RELATION_NAME = :T and f.RDB$FIELD_TYPE in (14, 37)"));
    q.param(QStringLiteral("T"), tabela);
    QMap<QString, int> r;
    while (q.proxima())
        r.insert(q.texto(QStringLiteral("NOME")), static_cast<int>(q.inteiro(QStringLiteral("LARGURA"))));
    return r;
}

// Inserts or updates the row with the given columns (those the table has).
void gravarRegistro(db::Conexao& conexao, const QString& tabela, const CamposRegistro& campos, bool inserir,
                    const QString& codigoAntigo = {}) {
    // Fields the table has no column for are dropped without notice, so a record of one table can
    // be offered to another. The commit is left to the caller.
    const QStringList existentes = colunasTabela(conexao, tabela);
    QStringList nomes;
    for (auto it = campos.begin(); it != campos.end(); ++it)
        if (existentes.contains(it.key()))
            nomes << it.key();
    QStringList partes;
    QString sql;
    if (inserir) {
        QStringList params;
        // Parameters are numbered by their place in nomes, and the binding further down walks the
        // same list; both must keep the same order.
        for (int i = 0; i < nomes.size(); ++i) {
            partes << aspas(nomes[i]);
            params << QStringLiteral(":P%1").arg(i);
        }
        sql = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(tabela, partes.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    } else {
        for (int i = 0; i < nomes.size(); ++i)
            partes << aspas(nomes[i]) + QStringLiteral(" = :P%1").arg(i);
        sql = QStringLiteral("update %1 set %2 where CODIGO = :ANTIGO").arg(tabela, partes.join(QStringLiteral(", ")));
    }
    db::Consulta q(conexao, sql);
    for (int i = 0; i < nomes.size(); ++i)
        q.param(QStringLiteral("P%1").arg(i), campos.value(nomes[i]));
    // The row is found by its old code because CODIGO may itself be among the new values. For an
    // emitting company stored as "000001" and saved with store "000002", the statement sets CODIGO
    // to "000002" where it is still "000001". Without an old code the record's own is used.
    if (!inserir)
        q.param(QStringLiteral("ANTIGO"), codigoAntigo.isEmpty() ? campos.value(QStringLiteral("CODIGO")) : codigoAntigo);
    q.executar();
}

int contarLojas(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select count(*) as N from c000004"));
    q.proxima();
    return static_cast<int>(q.inteiro(QStringLiteral("N")));
}

bool lojaExiste(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select 1 from c000004 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima();
}

// An absent host counts as an empty one, meaning the file is on this machine.
db::Parametros parametrosArquivo(Tfrmmodulo& m, const QString& arquivo) {
    const QString host = m.config.host.value_or(QString());
    return parametrosBanco(host, nomeBancoNoServidor(host, arquivo), m.config);
}

// On this machine a file; on a server, a database that answers.
bool bancoExiste(const db::Parametros& p) {
    if (p.host.isEmpty())
        return QFile::exists(p.arquivo);
    // A server's disk cannot be looked at from here, so the test is to open the database; any
    // db::Erro answers no.
    try {
        db::Conexao c(db::Modo::AutoCommit);
        c.abrir(p);
        return true;
    } catch (const db::Erro&) {
        return false;
    }
}

// A store's database as a consistent copy of another, even of one in use
// (backup and restore through the engine, never a copy of the file). Only a
// copy that succeeded joins `criados`: a failed one may have met a database
// another workstation made at the same moment, which must stay.
void criarBancoLoja(const db::Parametros& origem, const db::Parametros& destino, const QString& falha,
                    QList<db::Parametros>& criados) {
    try {
        db::copiarBanco(origem, destino);
    } catch (const db::Erro& e) {
        // The engine's error becomes a core::Erro whose text starts with the step that failed. It
        // leaves before the line that adds to criados.
        throw Erro(falha + e.texto());
    }
    criados << destino;
}

// The store row and the emitting company that mirrors it, in one commit.
void gravarLojaEEmitente(Tfrmmodulo& m, const GravacaoLoja& g, bool inserir) {
    db::Conexao& c = m.Conexao;
    // The whole block can run again after a conflict, so the current rows are read inside it and
    // each attempt works on fresh values.
    db::repetirEmConflito(c, [&] {
        // A change to an existing store is checked against the row as it was read before editing,
        // ahead of any write. Only columns present in that row are compared, and CODIGO stays out
        // as the key that finds it.
        if (!g.nova) {
            if (g.lida.isEmpty())
                semLinhaLida(kTabelaLoja);
            QStringList colunas;
            for (const QString& coluna : colunasTabela(c, kTabelaLoja))
                if (coluna != QLatin1String("CODIGO") && g.lida.contains(coluna))
                    colunas << coluna;
            conferirLinhaLida(c, kTabelaLoja, colunas, g.lida);
        }
        gravarRegistro(c, kTabelaLoja, g.loja, inserir);
        const CamposRegistro atual = lerPrimeiro(c, kTabelaEmitente, {}, {});
        const QMap<QString, int> largura = larguras(c, kTabelaEmitente);
        CamposRegistro emitente;
        // The company takes each column that both the table and the store record have. Texts are
        // cut to the company's width, while numbers and other values pass unchanged.
        for (const QString& coluna : colunasTabela(c, kTabelaEmitente)) {
            if (!g.loja.contains(coluna))
                continue;
            QVariant v = g.loja.value(coluna);
            if (largura.contains(coluna) && v.typeId() == QMetaType::QString)
                v = v.toString().left(largura.value(coluna));
            emitente.insert(coluna, v);
        }
        // Set after the loop so that it replaces a NOME copied from the store: the company's name
        // is the store's FILIAL. The 80 applies only when the catalogue gives no width for NOME.
        emitente.insert(QStringLiteral("NOME"),
                        g.loja.value(QStringLiteral("FILIAL")).toString().left(largura.value(QStringLiteral("NOME"), 80)));
        // For another value of logo the column stays out of the record, so an update keeps the
        // picture already stored.
        if (g.logo == Logo::Trocar)
            emitente.insert(QStringLiteral("LOGO"), g.imagemLogo);
        else if (g.logo == Logo::Apagar)
            emitente.insert(QStringLiteral("LOGO"), QVariant());
        // The company is the first row of its table. An empty table gets an insert; otherwise that
        // row is updated through the code it has now, since the record already carries the
        // store's.
        if (atual.isEmpty())
            gravarRegistro(c, kTabelaEmitente, emitente, true);
        else
            gravarRegistro(c, kTabelaEmitente, emitente, false, atual.value(QStringLiteral("CODIGO")).toString());
    });
    // One commit for both rows, so the store and its mirror cannot part. The company is loaded
    // again only afterwards.
    c.confirmar();
    m.carregarEmitente();
}

}  // namespace

QList<Loja> lerLojas(db::Conexao& conexao) {
    QList<Loja> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, FILIAL, CNPJ, IE, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, "
                                           "OPTANTE_SIMPLES, OPTANTE_SUPER_SIMPLES, EMPRESA_ESTADUAL "
                                           "from c000004 order by CODIGO"));
    // The values fill Loja by position: a column added to the select needs the same place here and
    // in the structure.
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("FILIAL")), q.texto(QStringLiteral("CNPJ")),
                  q.texto(QStringLiteral("IE")), q.texto(QStringLiteral("CONTRIBUINTE_IPI")),
                  q.texto(QStringLiteral("SUBSTITUTO_TRIBUTARIO")), q.texto(QStringLiteral("OPTANTE_SIMPLES")),
                  q.texto(QStringLiteral("OPTANTE_SUPER_SIMPLES")), q.texto(QStringLiteral("EMPRESA_ESTADUAL"))});
    return r;
}

// The CNPJ goes in without punctuation: "12.345.678/0001-95" gives BASE12345678000195.fdb. An
// empty one gives BASE.fdb, which is the main file.
QString arquivoBancoLoja(const QString& cnpj) {
    return QStringLiteral("C:\\Ombrisa\\Server\\BD\\BASE") + caracteresCnpj(cnpj) + QStringLiteral(".fdb");
}

// Columns come in table order. The name is put in upper case to match the catalogue, and an
// unknown table gives an empty list.
QStringList colunasTabela(db::Conexao& conexao, const QString& tabela) {
    db::Consulta q(conexao, QStringLiteral("select trim(RDB$FIELD_NAME) as NOME from RDB$RELATION_FIELDS "
                                           "where RDB$RELATION_NAME = :T order by RDB$FIELD_POSITION"));
    q.param(QStringLiteral("T"), tabela.toUpper());
    QStringList r;
    while (q.proxima())
        r << q.texto(QStringLiteral("NOME"));
    return r;
}

QStringList codigosLojas(db::Conexao& conexao) {
    QStringList r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000004 order by CODIGO"));
    while (q.proxima())
        r << q.texto(QStringLiteral("CODIGO"));
    return r;
}

// An unknown code gives an empty record.
CamposRegistro lerLoja(db::Conexao& conexao, const QString& codigo) {
    return lerPrimeiro(conexao, kTabelaLoja, QStringLiteral("where CODIGO = :CODIGO"), codigo);
}

CamposRegistro lerRegistroEmitente(db::Conexao& conexao) { return lerPrimeiro(conexao, kTabelaEmitente, {}, {}); }

// Only fills a record with starting values; the store's row is inserted later by gravarLoja.
CamposRegistro novaLoja(db::Conexao& econexao2) {
    CamposRegistro r;
    r.insert(QStringLiteral("TIPO"), 1);
    r.insert(QStringLiteral("CODIGO"), codifica(econexao2, QStringLiteral("000004")));
    for (const char* c : {"EMPRESA_ESTADUAL", "CONTRIBUINTE_IPI", "OPTANTE_SIMPLES", "ECF", "SUBSTITUTO_TRIBUTARIO",
                          "OPTANTE_SUPER_SIMPLES"})
        r.insert(QString::fromLatin1(c), QStringLiteral("N"));
    r.insert(QStringLiteral("IPI"), 0.0);
    r.insert(QStringLiteral("ISS"), 0.0);
    return r;
}

// Takes one of three ways. A change, or a new store without a CNPJ, writes just the store and the
// emitting company. A new store whose database already exists does the same and leaves that
// database alone. Otherwise the store's database is copied from the reference, the store is
// written in it and in the current one, and the program moves to the new file.
ResultadoLoja gravarLoja(Tfrmmodulo& m, const GravacaoLoja& g) {
    if (g.loja.value(QStringLiteral("FILIAL")).toString().trimmed().isEmpty())
        throw Erro(QStringLiteral("Favor informar um nome válido para esta empresa!"));
    const QString cnpj = g.loja.value(QStringLiteral("CNPJ")).toString().trimmed();
    ResultadoLoja r;
    // A code that is not in the table is inserted even when the store does not come marked as new.
    const bool inserir = g.nova || !lojaExiste(m.Conexao, g.loja.value(QStringLiteral("CODIGO")).toString());
    if (!g.nova || cnpj.isEmpty()) {
        gravarLojaEEmitente(m, g, inserir);
        r.multiloja = contarLojas(m.Conexao) > 1;
        return r;
    }
    // The CNPJ names the store's database file: a text that is no CNPJ would
    // put the file elsewhere or nowhere.
    if (!TestaCnpj(cnpj))
        throw Erro(QStringLiteral("CNPJ Inválido!"));
    const db::Parametros novo = parametrosArquivo(m, arquivoBancoLoja(cnpj));
    if (bancoExiste(novo)) {  // that database is kept as it is
        gravarLojaEEmitente(m, g, inserir);
        r.multiloja = contarLojas(m.Conexao) > 1;
        return r;
    }
    // Read before the new row exists: exactly one entry here means that the second store is being
    // made.
    const QList<Loja> antes = lerLojas(m.Conexao);
    QList<db::Parametros> criados;
    try {
        criarBancoLoja(parametrosArquivo(m, kArquivoReferencia), novo,
                       QStringLiteral("Não foi possível criar o banco de dados da loja a partir de BASEREF.fdb: "),
                       criados);
        // The second store: the first one takes everything recorded so far.
        // A first store without a CNPJ names the main file itself, which it
        // goes on using.
        if (antes.size() == 1 && !caracteresCnpj(antes.first().cnpj).isEmpty()) {
            const db::Parametros primeiro = parametrosArquivo(m, arquivoBancoLoja(antes.first().cnpj));
            // A database the first store already has is kept and not copied over.
            if (!bancoExiste(primeiro))
                criarBancoLoja(m.Conexao.parametros(), primeiro,
                               QStringLiteral("Não foi possível criar o banco de dados da primeira loja: "), criados);
        }
        // The new database keeps only its own store; the emitting company
        // stays the reference's until the store is saved again there.
        {
            // The delete and the insert share one commit, so the new database never shows itself
            // without a store or with stores of the copied one.
            db::Conexao c(db::Modo::Explicito);
            c.abrir(novo);
            db::Consulta(c, QStringLiteral("delete from c000004")).executar();
            gravarRegistro(c, kTabelaLoja, g.loja, true);
            c.confirmar();
        }
        // The current database learns of the store only after the new one is committed. A failure
        // up to that point leaves nothing to undo here but this insert.
        db::repetirEmConflito(m.Conexao, [&] { gravarRegistro(m.Conexao, kTabelaLoja, g.loja, true); });
        m.Conexao.confirmar();
    } catch (...) {
        // Undoing can fail as well, for instance on a lost connection. That second error is
        // dropped so that the first one reaches the caller.
        try {
            m.Conexao.desfazer();
        } catch (const db::Erro&) {
        }
        // Only databases made by this call are in the list, so one that existed before is not
        // deleted.
        for (const db::Parametros& p : criados) {
            try {
                db::apagarBanco(p);
            } catch (const db::Erro&) {
                // someone opened it meanwhile: it stays
            }
        }
        throw;
    }
    // Placed after the try block on purpose: the store is committed by now, and a failure to open
    // its file must not delete the databases just made.
    abrirBancoPrincipal(m, arquivoBancoLoja(cnpj));
    m.carregarEmitente();
    r.lojaCriada = true;
    // The stores from before plus this one: 1 + 1 > 1 is true, while the very first store gives 0
    // + 1 > 1, false.
    r.multiloja = antes.size() + 1 > 1;
    return r;
}

// Removes the row and commits; the store's database file is not touched.
void excluirLoja(db::Conexao& conexao, const QString& codigo) {
    db::repetirEmConflito(conexao, [&] {
        db::Consulta(conexao, QStringLiteral("delete from c000004 where CODIGO = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
    });
    conexao.confirmar();
}

namespace {

// The digits typed put into a mask of '9's ("99999-999").
QString mascararDigitos(const QString& texto, const QString& mascara) {
    QString digitos;
    for (QChar ch : texto)
        if (ch.isDigit())
            digitos += ch;
    QString r;
    int i = 0;
    // "12345678" in "99999-999" gives "12345-678". The mask is followed only while digits remain,
    // so "12345" stays "12345" with no hyphen hanging at the end.
    for (QChar m : mascara) {
        if (m == QLatin1Char('9')) {
            if (i >= digitos.size())
                break;
            r += digitos[i++];
        } else {
            if (i >= digitos.size())
                break;
            r += m;
        }
    }
    return r;
}

}  // namespace

// Returns the text as the field should hold it; the second value is true when the text is refused,
// which only CONTADOR_CNPJ does. Columns without a rule get their text back unchanged.
CampoLoja regraCampoLoja(const QString& coluna, const QString& texto) {
    // Comes before the test for empty text, so an empty number goes through zerarcodigo too.
    if (coluna == QStringLiteral("NUMERO") || coluna == QStringLiteral("CONTADOR_NUMERO"))
        return {zerarcodigo(texto, 5)};
    if (texto.isEmpty())
        return {texto};
    // A hyphen marks the text as already formatted, and the masks below then leave it as typed.
    const bool semHifen = !texto.contains(QLatin1Char('-'));
    if (coluna == QStringLiteral("CEP") || coluna == QStringLiteral("CONTADOR_CEP"))
        return {semHifen ? mascararDigitos(texto, QStringLiteral("99999-999")) : texto};
    if (coluna == QStringLiteral("TELEFONE") || coluna == QStringLiteral("FAX") || coluna == QStringLiteral("CONTADOR_FONE")
        || coluna == QStringLiteral("CONTADOR_FAX"))
        return {semHifen ? mascararDigitos(texto, QStringLiteral("(99)9999-9999")) : texto};
    if (coluna == QStringLiteral("CONTADOR_CPF"))
        return {semHifen ? mascararDigitos(texto, QStringLiteral("999.999.999-99")) : texto};
    if (coluna == QStringLiteral("CONTADOR_CNPJ")) {
        if (!TestaCnpj(texto))
            return {texto, true};
        if (texto.contains(QLatin1Char('/')))
            return {texto};
        // The pieces are cut by position from the bare characters: "12345678000195" becomes
        // "12.345.678/0001-95". The check above has to pass first, since the cuts count on a full
        // CNPJ.
        const QString c = caracteresCnpj(texto);
        return {c.left(2) + QLatin1Char('.') + c.mid(2, 3) + QLatin1Char('.') + c.mid(5, 3) + QLatin1Char('/')
                + c.mid(8, 4) + QLatin1Char('-') + c.mid(12, 2)};
    }
    return {texto};
}

// The comparison is exact: "1" and "2" give "S", while "3", an empty text or " 1" give "N".
QString optanteSimplesDoCrt(const QString& crt) {
    return crt == QStringLiteral("1") || crt == QStringLiteral("2") ? QStringLiteral("S") : QStringLiteral("N");
}

void gravarFilial(db::Conexao& conexao, const QString& codigo, const QString& filial, const QString& notafiscal,
                  bool nova, const CamposRegistro* lida) {
    // The row as read is needed for a change and is dereferenced further down, so this check has
    // to stay ahead of it.
    if (!nova)
        exigirLinhaLida(lida, QStringLiteral("c000004"));
    try {
        db::repetirEmConflito(conexao, [&] {
            // Only the two columns written below are compared, so a change made meanwhile to
            // another column of the store does not count. The comparison is repeated with each
            // attempt.
            if (!nova)
                conferirLinhaLida(conexao, kTabelaLoja, {QStringLiteral("FILIAL"), QStringLiteral("NOTAFISCAL")},
                                  {{QStringLiteral("CODIGO"), codigo},
                                   {QStringLiteral("FILIAL"), lida->value(QStringLiteral("FILIAL"))},
                                   {QStringLiteral("NOTAFISCAL"), lida->value(QStringLiteral("NOTAFISCAL"))}});
            // Both statements use the same three parameter names, so one set of bindings serves
            // the insert and the update.
            db::Consulta(conexao, nova ? QStringLiteral("insert into c000004 (CODIGO, FILIAL, NOTAFISCAL) "
                                                        "values (:C, :F, :N)")
                                       : QStringLiteral("update c000004 set FILIAL = :F, NOTAFISCAL = :N "
                                                        "where CODIGO = :C"))
                .param(QStringLiteral("C"), codigo)
                .param(QStringLiteral("F"), filial)
                .param(QStringLiteral("N"), notafiscal)
                .executar();
        });
        conexao.confirmar();
    } catch (...) {
        // Ends the open transaction before the error goes on, so the connection is not left
        // holding a half-done change.
        conexao.desfazer();
        throw;
    }
}

// In the search by name the text is a prefix bound as a parameter, so "%" and "_" stand for
// themselves and an empty text matches any name.
QList<QPair<QString, QString>> localizarFiliais(db::Conexao& conexao, const QString& texto, bool porCodigo) {
    db::Consulta q(conexao, porCodigo ? QStringLiteral("select CODIGO, FILIAL from c000004 where FILIAL = :T "
                                                       "order by CODIGO")
                                      : QStringLiteral("select CODIGO, FILIAL from c000004 where FILIAL collate "
                                                       "UNICODE_CI_AI starting with :T order by FILIAL"));
    // a name search ignores case and accents, as the other lookups do
    q.param(QStringLiteral("T"), porCodigo ? texto : maiusculas(texto));
    QList<QPair<QString, QString>> r;
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("FILIAL"))});
    return r;
}

}  // namespace core
