// Reading two database structures from the system tables, the additive
// difference script and its run.
#include "core/comparador_estrutura.h"

#include "db/banco.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace core {

namespace {

// The engine's isc_obj_in_use: a definition change met a procedure, trigger or
// table another attachment has loaded (it keeps them until it disconnects).
constexpr long kObjetoEmUso = 335544453L;

// Quotes an identifier for the script, doubling inner quotes: A"B becomes "A""B". Quoted names
// keep their case and may hold characters or reserved words that a bare name could not.
QString q(const QString& nome) {
    QString n = nome;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString lista(const QStringList& nomes) {
    QStringList l;
    for (const QString& n : nomes)
        l << q(n);
    return l.join(QStringLiteral(", "));
}

// scriptDiferencas compares sources character by character, so line endings and outer blanks are
// evened out here; otherwise a body saved with CRLF would count as changed.
QString normalizar(QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return texto.trimmed();
}

// The columns of RDB$FIELDS that give a type, read the same way for table
// columns and procedure parameters.
const QString kColunasTipo = QStringLiteral(
    "f.RDB$FIELD_TYPE FT, COALESCE(f.RDB$FIELD_SUB_TYPE, 0) FST, COALESCE(f.RDB$FIELD_LENGTH, 0) FL, "
    "COALESCE(f.RDB$FIELD_PRECISION, 0) FP, COALESCE(f.RDB$FIELD_SCALE, 0) FS, COALESCE(f.RDB$CHARACTER_LENGTH, 0) FCL, "
    "TRIM(cs.RDB$CHARACTER_SET_NAME) CSN, COALESCE(f.RDB$SEGMENT_LENGTH, 0) FSL, f.RDB$COMPUTED_SOURCE FCS, "
    "f.RDB$DEFAULT_SOURCE FDS, COALESCE(f.RDB$NULL_FLAG, 0) FNF");

// Turns one RDB$FIELDS row, read through kColunasTipo, into the type text that scriptDiferencas
// both compares and writes into its commands. The name, the default and the NOT NULL mark are left
// for the caller, because they come from different tables for columns and for parameters.
ColunaEstrutura lerTipo(const db::Consulta& c) {
    ColunaEstrutura col;
    col.tipoCampo = int(c.inteiro(QStringLiteral("FT")));
    col.subTipo = int(c.inteiro(QStringLiteral("FST")));
    // The engine stores the scale as a negative power of ten, so -2 becomes the 2 of NUMERIC(9,2).
    col.escala = -int(c.inteiro(QStringLiteral("FS")));
    col.conjunto = c.texto(QStringLiteral("CSN"));
    const int precisao = int(c.inteiro(QStringLiteral("FP")));
    const int bytes = int(c.inteiro(QStringLiteral("FL")));
    const int caracteres = int(c.inteiro(QStringLiteral("FCL")));
    const QString computado = c.texto(QStringLiteral("FCS")).trimmed();
    const QString conjunto = col.conjunto.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + col.conjunto;
    // The three integer storage types also carry NUMERIC and DECIMAL. With subtype 0 and scale 0
    // the column is the plain integer; otherwise the declared precision is used, or padrao when
    // none is stored. A type 8 field with subtype 1, precision 9 and scale -2 gives NUMERIC(9,2).
    auto numerico = [&](int padrao, const QString& inteiro) {
        if (col.subTipo == 0 && col.escala == 0) {
            col.tamanho = padrao;
            return inteiro;
        }
        col.tamanho = precisao > 0 ? precisao : padrao;
        return QStringLiteral("%1(%2,%3)")
            .arg(col.subTipo == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(col.tamanho)
            .arg(col.escala);
    };
    switch (col.tipoCampo) {
    case 7: col.tipo = numerico(4, QStringLiteral("SMALLINT")); break;
    case 8: col.tipo = numerico(9, QStringLiteral("INTEGER")); break;
    case 16: col.tipo = numerico(18, QStringLiteral("BIGINT")); break;
    case 10: col.tipo = QStringLiteral("FLOAT"); break;
    case 27: col.tipo = QStringLiteral("DOUBLE PRECISION"); break;
    case 12: col.tipo = QStringLiteral("DATE"); break;
    case 13: col.tipo = QStringLiteral("TIME"); break;
    case 35: col.tipo = QStringLiteral("TIMESTAMP"); break;
    case 23: col.tipo = QStringLiteral("BOOLEAN"); break;
    case 14:
    case 37:
        // The declared length is in characters, while RDB$FIELD_LENGTH is in bytes: a UTF8
        // VARCHAR(10) takes 40 bytes but must be written as 10. Bytes serve when no character
        // length is stored.
        col.tamanho = caracteres > 0 ? caracteres : bytes;
        col.tipo = QStringLiteral("%1(%2)%3")
                       .arg(col.tipoCampo == 14 ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR"))
                       .arg(col.tamanho)
                       .arg(conjunto);
        break;
    case 261: {
        const int segmento = int(c.inteiro(QStringLiteral("FSL")));
        col.tipo = QStringLiteral("BLOB SUB_TYPE %1").arg(col.subTipo);
        if (segmento > 0)
            col.tipo += QStringLiteral(" SEGMENT SIZE %1").arg(segmento);
        // A character set has a meaning just for text blobs, which are subtype 1.
        if (col.subTipo == 1)
            col.tipo += conjunto;
        break;
    }
    default: break;  // a type this comparer does not write stays unknown (empty)
    }
    // A computed column is defined by its expression, so this replaces whatever type the switch
    // built. declaracao recognises such columns by the COMPUTED prefix.
    if (!computado.isEmpty())
        col.tipo = QStringLiteral("COMPUTED BY ")
                   + (computado.startsWith(QLatin1Char('(')) ? computado : QLatin1Char('(') + computado + QLatin1Char(')'));
    return col;
}

// Text of one column or parameter as it stands in a CREATE or ALTER statement. The default goes
// before NOT NULL, the order Firebird's grammar asks for, and padrao is used as the engine stored
// it. A computed column takes neither of them, so it returns early.
QString declaracao(const ColunaEstrutura& c, bool comNaoNulo) {
    QString d = q(c.nome) + QLatin1Char(' ') + c.tipo;
    if (c.tipo.startsWith(QLatin1String("COMPUTED")))
        return d;
    if (!c.padrao.isEmpty())
        d += QLatin1Char(' ') + c.padrao;
    if (comNaoNulo && c.naoNulo)
        d += QStringLiteral(" NOT NULL");
    return d;
}

// The phase and events of a DML trigger type (1 before insert ... 114).
QString eventosGatilho(int tipo) {
    // Odd types are BEFORE and even ones AFTER; adding 1 to an odd type makes both share the same
    // event bits. Type 17 becomes 18, binary 10010: the pair at bit 1 is 1 (INSERT), the pair at
    // bit 3 is 2 (UPDATE) and the pair at bit 5 is empty, which gives "BEFORE INSERT OR UPDATE".
    const bool antes = (tipo & 1) != 0;
    const int sufixo = antes ? tipo + 1 : tipo;
    static const char* const eventos[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    QStringList l;
    for (int deslocamento : {1, 3, 5}) {
        const int e = (sufixo >> deslocamento) & 3;
        if (e >= 1 && e <= 3)
            l << QString::fromLatin1(eventos[e]);
    }
    return (antes ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) + l.join(QStringLiteral(" OR "));
}

// A view or procedure name with the engine's ID, kept aside while reading so the names can be
// sorted by ID at the end of lerEstrutura.
struct Ordenado {
    int ordem;
    QString nome;
};

}  // namespace

// Reads the user's objects from the system tables into memory; system objects are filtered out by
// RDB$SYSTEM_FLAG. The order of the blocks matters: columns come before the tables and views that
// use them, index segments before indexes and constraints, and parameters before the procedures
// whose headers list them.
Estrutura lerEstrutura(db::Conexao& conexao) {
    Estrutura e;
    // Columns by relation name, for tables and views alike; the next block decides which of the
    // two a name is.
    QMap<QString, QList<ColunaEstrutura>> colunas;
    {
        // RDB$RELATION_FIELDS gives the name, position and column-level settings, and the joined
        // RDB$FIELDS gives the type. Sorting by position keeps the declared column order, which a
        // created table and a view's column list then follow.
        db::Consulta c(conexao,
                       QStringLiteral("SELECT TRIM(rf.RDB$RELATION_NAME) T, TRIM(rf.RDB$FIELD_NAME) C, "
                                      "COALESCE(rf.RDB$NULL_FLAG, 0) NF, rf.RDB$DEFAULT_SOURCE DS, ")
                           + kColunasTipo
                           + QStringLiteral(" FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                            "LEFT JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                                            "WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, rf.RDB$FIELD_POSITION"));
        while (c.proxima()) {
            ColunaEstrutura col = lerTipo(c);
            col.nome = c.texto(QStringLiteral("C"));
            // NOT NULL may be set on the column itself or on the domain behind it, and either one
            // binds the column.
            col.naoNulo = c.inteiro(QStringLiteral("NF")) != 0 || c.inteiro(QStringLiteral("FNF")) != 0;
            col.padrao = c.texto(QStringLiteral("DS")).trimmed();
            // A column without a default of its own inherits the domain's; the column's own
            // default wins when both exist.
            if (col.padrao.isEmpty())
                col.padrao = c.texto(QStringLiteral("FDS")).trimmed();
            colunas[c.texto(QStringLiteral("T"))].append(col);
        }
    }
    QList<Ordenado> ordemVisoes;
    {
        db::Consulta c(conexao, QStringLiteral(
                                    "SELECT TRIM(RDB$RELATION_NAME) N, RDB$RELATION_ID ID, "
                                    "CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END V, "
                                    "COALESCE(RDB$RELATION_TYPE, 0) K, RDB$VIEW_SOURCE S FROM RDB$RELATIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        while (c.proxima()) {
            const QString nome = c.texto(QStringLiteral("N"));
            // Only views have a compiled RDB$VIEW_BLR, so V tells the two kinds of relation apart.
            if (c.inteiro(QStringLiteral("V")) == 0) {
                const int tipo = int(c.inteiro(QStringLiteral("K")));
                // 4 and 5: global temporary tables, kept per connection or per transaction
                if (tipo == 0 || tipo == 4 || tipo == 5)
                    e.tabelas.insert(nome, colunas.value(nome));
                // The stored word goes straight into the ON COMMIT ... ROWS clause of the CREATE
                // statement. A table absent from temporarias is a permanent one.
                if (tipo == 4)
                    e.temporarias.insert(nome, QStringLiteral("PRESERVE"));
                else if (tipo == 5)
                    e.temporarias.insert(nome, QStringLiteral("DELETE"));
                continue;
            }
            QStringList nomesColunas;
            for (const ColunaEstrutura& col : colunas.value(nome))
                nomesColunas << col.nome;
            RotinaEstrutura v;
            v.nome = nome;
            // The header carries the column names explicitly because RDB$VIEW_SOURCE holds just
            // the query after AS, where columns may be unnamed expressions.
            v.cabecalho = QStringLiteral("CREATE OR ALTER VIEW %1 (%2) AS").arg(q(nome), lista(nomesColunas));
            v.corpo = normalizar(c.texto(QStringLiteral("S")));
            e.visoes.insert(nome, v);
            ordemVisoes.append({int(c.inteiro(QStringLiteral("ID"))), nome});
        }
    }
    // Column names by index, in key order. Constraints use this map too, since primary, unique and
    // foreign keys are each backed by an index.
    QMap<QString, QStringList> segmentos;
    {
        db::Consulta c(conexao, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) I, TRIM(RDB$FIELD_NAME) C FROM RDB$INDEX_SEGMENTS "
                                               "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION"));
        while (c.proxima())
            segmentos[c.texto(QStringLiteral("I"))] << c.texto(QStringLiteral("C"));
    }
    {
        // Indexes that belong to a constraint are left out: the engine makes them along with the
        // constraint, and listing them here would have the script create them a second time.
        db::Consulta c(conexao, QStringLiteral(
                                    "SELECT TRIM(i.RDB$INDEX_NAME) N, TRIM(i.RDB$RELATION_NAME) T, COALESCE(i.RDB$UNIQUE_FLAG, 0) U, "
                                    "COALESCE(i.RDB$INDEX_TYPE, 0) D, i.RDB$EXPRESSION_SOURCE E FROM RDB$INDICES i "
                                    "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS rc "
                                    "WHERE rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME)"));
        while (c.proxima()) {
            IndiceEstrutura i;
            i.nome = c.texto(QStringLiteral("N"));
            i.tabela = c.texto(QStringLiteral("T"));
            i.unico = c.inteiro(QStringLiteral("U")) != 0;
            i.descendente = c.inteiro(QStringLiteral("D")) != 0;
            i.expressao = c.texto(QStringLiteral("E")).trimmed();
            // An index on an expression has no segments, so colunas stays empty and expressao
            // defines it.
            i.colunas = segmentos.value(i.nome);
            e.indices.insert(i.nome, i);
        }
    }
    {
        // Just the three key constraints are read. NOT NULL travels with the columns, and CHECK
        // constraints are not part of the comparison. The outer join to RDB$REF_CONSTRAINTS fills
        // UQ, UR and DR for foreign keys and leaves them null for the others.
        db::Consulta c(conexao, QStringLiteral(
                                    "SELECT TRIM(c.RDB$CONSTRAINT_NAME) N, TRIM(c.RDB$RELATION_NAME) T, TRIM(c.RDB$CONSTRAINT_TYPE) K, "
                                    "TRIM(c.RDB$INDEX_NAME) I, COALESCE(i.RDB$INDEX_TYPE, 0) D, TRIM(r.RDB$CONST_NAME_UQ) UQ, "
                                    "TRIM(r.RDB$UPDATE_RULE) UR, TRIM(r.RDB$DELETE_RULE) DR FROM RDB$RELATION_CONSTRAINTS c "
                                    "JOIN RDB$RELATIONS rel ON rel.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
                                    "LEFT JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                    "LEFT JOIN RDB$REF_CONSTRAINTS r ON r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
                                    "WHERE COALESCE(rel.RDB$SYSTEM_FLAG, 0) = 0 "
                                    "AND c.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') ORDER BY c.RDB$CONSTRAINT_NAME"));
        // Maps a foreign key to the name of the primary or unique constraint it points at. Rows
        // come sorted by constraint name, so that key may not have been read yet; its table and
        // columns are looked up in a second pass.
        QMap<QString, QString> referida;
        while (c.proxima()) {
            RestricaoEstrutura r;
            r.nome = c.texto(QStringLiteral("N"));
            r.tabela = c.texto(QStringLiteral("T"));
            r.tipo = c.texto(QStringLiteral("K"));
            r.indice = c.texto(QStringLiteral("I"));
            r.descendente = c.inteiro(QStringLiteral("D")) != 0;
            r.colunas = segmentos.value(r.indice);
            r.aoAtualizar = c.texto(QStringLiteral("UR"));
            r.aoExcluir = c.texto(QStringLiteral("DR"));
            referida.insert(r.nome, c.texto(QStringLiteral("UQ")));
            e.restricoes.append(r);
        }
        for (RestricaoEstrutura& r : e.restricoes) {
            if (r.tipo != QLatin1String("FOREIGN KEY"))
                continue;
            // Constraint names are unique in a database, so at most one entry matches.
            for (const RestricaoEstrutura& u : std::as_const(e.restricoes))
                if (u.nome == referida.value(r.nome)) {
                    r.tabelaReferida = u.tabela;
                    r.colunasReferidas = u.colunas;
                }
        }
    }
    {
        // Sequences are taken by name alone; their current values are not read.
        db::Consulta c(conexao, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) N FROM RDB$GENERATORS "
                                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$GENERATOR_ID"));
        while (c.proxima())
            e.geradores << c.texto(QStringLiteral("N"));
    }
    {
        db::Consulta c(conexao, QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME) N, RDB$MESSAGE M FROM RDB$EXCEPTIONS "
                                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        while (c.proxima())
            e.excecoes.insert(c.texto(QStringLiteral("N")), c.texto(QStringLiteral("M")));
    }
    // Parameters by procedure name, already written as declarations, so the procedure block below
    // just has to join them.
    QMap<QString, QStringList> entradas, saidas;
    {
        // Sorting by procedure, kind and number matters because callers pass arguments by
        // position: the lists must come out in the declared order. Parameters of packaged
        // procedures are excluded, as the procedures themselves are below.
        db::Consulta c(conexao,
                       QStringLiteral("SELECT TRIM(p.RDB$PROCEDURE_NAME) PR, TRIM(p.RDB$PARAMETER_NAME) N, p.RDB$PARAMETER_TYPE K, "
                                      "COALESCE(p.RDB$NULL_FLAG, 0) NF, p.RDB$DEFAULT_SOURCE DS, ")
                           + kColunasTipo
                           + QStringLiteral(" FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                                            "LEFT JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                                            "WHERE p.RDB$PACKAGE_NAME IS NULL AND COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 "
                                            "ORDER BY 1, 3, p.RDB$PARAMETER_NUMBER"));
        while (c.proxima()) {
            ColunaEstrutura p = lerTipo(c);
            p.nome = c.texto(QStringLiteral("N"));
            p.naoNulo = c.inteiro(QStringLiteral("NF")) != 0;
            p.padrao = c.texto(QStringLiteral("DS")).trimmed();
            (c.inteiro(QStringLiteral("K")) == 0 ? entradas : saidas)[c.texto(QStringLiteral("PR"))]
                << declaracao(p, true);
        }
    }
    QList<Ordenado> ordemProcedimentos;
    {
        db::Consulta c(conexao, QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) N, RDB$PROCEDURE_ID ID, RDB$PROCEDURE_SOURCE S "
                                               "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                               "AND RDB$PACKAGE_NAME IS NULL"));
        while (c.proxima()) {
            RotinaEstrutura p;
            p.nome = c.texto(QStringLiteral("N"));
            // The header is rebuilt from the parameters because the engine's source text starts
            // after AS. An empty parameter list must leave out its parentheses altogether, as must
            // an empty RETURNS.
            p.cabecalho = QStringLiteral("CREATE OR ALTER PROCEDURE ") + q(p.nome);
            if (!entradas.value(p.nome).isEmpty())
                p.cabecalho += QStringLiteral(" (") + entradas.value(p.nome).join(QStringLiteral(", ")) + QLatin1Char(')');
            if (!saidas.value(p.nome).isEmpty())
                p.cabecalho += QStringLiteral(" RETURNS (") + saidas.value(p.nome).join(QStringLiteral(", ")) + QLatin1Char(')');
            p.cabecalho += QStringLiteral(" AS");
            p.corpo = normalizar(c.texto(QStringLiteral("S")));
            if (p.corpo.isEmpty())
                continue;  // an external procedure has no source to copy
            e.procedimentos.insert(p.nome, p);
            ordemProcedimentos.append({int(c.inteiro(QStringLiteral("ID"))), p.nome});
        }
    }
    {
        // Takes table triggers and the database triggers of types 8192 to 8196. Triggers that
        // implement CHECK constraints are excluded, since the engine creates those itself.
        db::Consulta c(conexao, QStringLiteral(
                                    "SELECT TRIM(t.RDB$TRIGGER_NAME) N, TRIM(t.RDB$RELATION_NAME) T, t.RDB$TRIGGER_TYPE K, "
                                    "COALESCE(t.RDB$TRIGGER_SEQUENCE, 0) P, COALESCE(t.RDB$TRIGGER_INACTIVE, 0) I, "
                                    "t.RDB$TRIGGER_SOURCE S FROM RDB$TRIGGERS t WHERE COALESCE(t.RDB$SYSTEM_FLAG, 0) = 0 "
                                    "AND (t.RDB$RELATION_NAME IS NOT NULL OR t.RDB$TRIGGER_TYPE BETWEEN 8192 AND 8196) AND NOT EXISTS (SELECT 1 FROM RDB$CHECK_CONSTRAINTS cc "
                                    "WHERE cc.RDB$TRIGGER_NAME = t.RDB$TRIGGER_NAME)"));
        while (c.proxima()) {
            const int tipo = int(c.inteiro(QStringLiteral("K")));
            RotinaEstrutura g;
            g.nome = c.texto(QStringLiteral("N"));
            g.corpo = normalizar(c.texto(QStringLiteral("S")));
            // Without source text there is no body to copy, so the trigger stays out of the
            // comparison.
            if (g.corpo.isEmpty())
                continue;
            if (tipo >= 8192 && tipo <= 8196) {
                // a database trigger: the balance of a posting's stock moves at its commit through one of these
                static const char* const eventos[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                                      "TRANSACTION ROLLBACK"};
                // The event is picked by offset: 8195 gives index 3, TRANSACTION COMMIT. ACTIVE or
                // INACTIVE is part of the header, so a trigger that was merely switched off in one
                // database shows up as a difference.
                g.cabecalho = QStringLiteral("CREATE OR ALTER TRIGGER %1 %2 ON %3 POSITION %4")
                                  .arg(q(g.nome),
                                       c.inteiro(QStringLiteral("I")) != 0 ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"),
                                       QLatin1String(eventos[tipo - 8192]))
                                  .arg(c.inteiro(QStringLiteral("P")));
                e.gatilhos.insert(g.nome, g);
                continue;
            }
            // eventosGatilho decodes types 1 to 114, so anything outside that range is skipped
            // before it gets there.
            if (tipo < 1 || tipo > 114)
                continue;
            g.cabecalho = QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2 %3 %4 POSITION %5")
                              .arg(q(g.nome), q(c.texto(QStringLiteral("T"))),
                                   c.inteiro(QStringLiteral("I")) != 0 ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"),
                                   eventosGatilho(tipo))
                              .arg(c.inteiro(QStringLiteral("P")));
            e.gatilhos.insert(g.nome, g);
        }
    }
    // views and procedures are created in the reference's own order, so one
    // that uses another finds it
    auto ordenar = [](QList<Ordenado>& l) {
        std::sort(l.begin(), l.end(), [](const Ordenado& a, const Ordenado& b) { return a.ordem < b.ordem; });
    };
    // Runs after the reading queries, which set no order for views and procedures. IDs grow with
    // creation, so sorting by them puts a helper before the objects made later.
    ordenar(ordemVisoes);
    ordenar(ordemProcedimentos);
    // IDs differ from one database to another, so they are reduced to positions 0, 1, 2 and so on;
    // emOrdem sorts by these positions when the script is built.
    int i = 0;
    for (const Ordenado& o : ordemVisoes)
        e.visoes[o.nome].ordem = i++;
    i = 0;
    for (const Ordenado& o : ordemProcedimentos)
        e.procedimentos[o.nome].ordem = i++;
    return e;
}

namespace {

// Integer widenings Firebird performs in place: SMALLINT, INTEGER, BIGINT.
int grauInteiro(const ColunaEstrutura& c) {
    // Ranks the plain integers so that a higher rank holds a lower one's values. Zero means the
    // column is no plain integer: a NUMERIC(9,2) stored in an INTEGER has a subtype or scale and
    // is judged by ehNumerico instead.
    if (c.subTipo != 0 || c.escala != 0)
        return 0;
    switch (c.tipoCampo) {
    case 7: return 1;
    case 8: return 2;
    case 16: return 3;
    default: return 0;
    }
}

// True for NUMERIC and DECIMAL kept in integer storage, the complement of grauInteiro over the
// same three field types.
bool ehNumerico(const ColunaEstrutura& c) {
    return (c.tipoCampo == 7 || c.tipoCampo == 8 || c.tipoCampo == 16) && (c.subTipo != 0 || c.escala != 0);
}

// True when the reference type is wider than the live one within the same family, so existing
// values still fit. VARCHAR(60) over VARCHAR(40) passes, and so does NUMERIC(15,2) over
// NUMERIC(9,2). NUMERIC(9,4) over NUMERIC(9,2) fails because the scale differs, and CHAR against
// VARCHAR fails because the field type does. Equal or smaller sizes give false.
bool alargamento(const ColunaEstrutura& ref, const ColunaEstrutura& viva) {
    if ((ref.tipoCampo == 14 || ref.tipoCampo == 37) && ref.tipoCampo == viva.tipoCampo)
        return ref.conjunto == viva.conjunto && ref.tamanho > viva.tamanho;
    if (grauInteiro(ref) > 0 && grauInteiro(viva) > 0)
        return grauInteiro(ref) > grauInteiro(viva);
    if (ehNumerico(ref) && ehNumerico(viva))
        return ref.escala == viva.escala && ref.tamanho > viva.tamanho;
    return false;
}

// A constraint is known by what it constrains: automatic names ("INTEG_",
// "RDB$") differ between two databases made from the same script.
QString chaveRestricao(const RestricaoEstrutura& r) {
    // A table has at most one primary key, so the table name is enough. A live table that already
    // has one therefore keeps it, whatever its columns.
    if (r.tipo == QLatin1String("PRIMARY KEY"))
        return r.tipo + QLatin1Char('|') + r.tabela;
    // A foreign key on ITENS.PRODUTO to PRODUTOS.CODIGO gives "FOREIGN
    // KEY|ITENS|PRODUTO|PRODUTOS|CODIGO". The column order counts, and the update and delete rules
    // are not part of the key.
    return r.tipo + QLatin1Char('|') + r.tabela + QLatin1Char('|') + r.colunas.join(QLatin1Char(',')) + QLatin1Char('|')
           + r.tabelaReferida + QLatin1Char('|') + r.colunasReferidas.join(QLatin1Char(','));
}

QString sqlRestricao(const RestricaoEstrutura& r) {
    QString s = QStringLiteral("ALTER TABLE ") + q(r.tabela) + QStringLiteral(" ADD ");
    // INTEG_ names are handed out by the engine and could already belong to another constraint in
    // the live database, so the engine is left to choose a new one.
    if (!r.nome.startsWith(QLatin1String("INTEG_")))
        s += QStringLiteral("CONSTRAINT ") + q(r.nome) + QLatin1Char(' ');
    s += r.tipo + QStringLiteral(" (") + lista(r.colunas) + QLatin1Char(')');
    if (r.tipo == QLatin1String("FOREIGN KEY")) {
        s += QStringLiteral(" REFERENCES ") + q(r.tabelaReferida) + QStringLiteral(" (") + lista(r.colunasReferidas) + QLatin1Char(')');
        // Only rules that can be written as a clause are passed on. RESTRICT, which the engine
        // records when no rule was declared, has no such clause and is left out.
        static const QStringList regras = {QStringLiteral("CASCADE"), QStringLiteral("SET NULL"), QStringLiteral("SET DEFAULT"),
                                           QStringLiteral("NO ACTION")};
        if (regras.contains(r.aoAtualizar))
            s += QStringLiteral(" ON UPDATE ") + r.aoAtualizar;
        if (regras.contains(r.aoExcluir))
            s += QStringLiteral(" ON DELETE ") + r.aoExcluir;
    }
    // Keeps a backing index that was named by hand, and its direction. Names starting with RDB$
    // are the engine's own and are left for it to generate again.
    if (!r.indice.isEmpty() && !r.indice.startsWith(QLatin1String("RDB$")))
        s += QStringLiteral(" USING ") + (r.descendente ? QStringLiteral("DESC ") : QString()) + QStringLiteral("INDEX ")
             + q(r.indice);
    return s;
}

// QMap hands its values out by name; this puts them in creation order. The stable sort keeps name
// order between equal positions.
QList<RotinaEstrutura> emOrdem(const QMap<QString, RotinaEstrutura>& m) {
    QList<RotinaEstrutura> l = m.values();
    std::stable_sort(l.begin(), l.end(), [](const RotinaEstrutura& a, const RotinaEstrutura& b) { return a.ordem < b.ordem; });
    return l;
}

}  // namespace

// Builds the commands that bring vivo up to referencia and runs none of them. Objects found just
// in vivo are left alone, and nothing is dropped or narrowed. The sequence follows dependencies:
// sequences, exceptions, tables and columns come first, then constraints and indexes, then views,
// procedures and triggers that use them. What is passed over for an unknown or unconvertible type,
// or a dropped NOT NULL, is described in ignoradas when the caller gives a list.
QList<ComandoEstrutura> scriptDiferencas(const Estrutura& referencia, const Estrutura& vivo, QStringList* ignoradas) {
    QList<ComandoEstrutura> s;
    auto ignorar = [&](const QString& t) {
        if (ignoradas)
            *ignoradas << t;
    };

    for (const QString& g : referencia.geradores)
        if (!vivo.geradores.contains(g))
            s.append({QStringLiteral("Gerador ") + g, QStringLiteral("CREATE SEQUENCE ") + q(g)});

    for (auto x = referencia.excecoes.cbegin(); x != referencia.excecoes.cend(); ++x) {
        const auto v = vivo.excecoes.constFind(x.key());
        // A missing exception and one with another message are treated alike, since CREATE OR
        // ALTER covers both.
        if (v != vivo.excecoes.cend() && *v == x.value())
            continue;
        QString mensagem = x.value();
        // The message goes inside a quoted SQL literal, so a quote in it is doubled; left single,
        // it would end the literal early.
        mensagem.replace(QLatin1Char('\''), QStringLiteral("''"));
        s.append({QStringLiteral("Exceção ") + x.key(),
                  QStringLiteral("CREATE OR ALTER EXCEPTION ") + q(x.key()) + QStringLiteral(" '") + mensagem + QLatin1Char('\'')});
    }

    // New tables are made with their columns alone. Constraints and indexes come later in the
    // script, so two new tables may refer to each other whatever their order here.
    for (auto t = referencia.tabelas.cbegin(); t != referencia.tabelas.cend(); ++t) {
        if (vivo.tabelas.contains(t.key()))
            continue;
        QStringList colunas;
        for (const ColunaEstrutura& c : t.value()) {
            // lerTipo leaves the type empty when it does not know it, and a declaration without a
            // type would fail the whole run, so the column is reported instead.
            if (c.tipo.isEmpty()) {
                ignorar(QStringLiteral("Coluna %1.%2: tipo não reconhecido.").arg(t.key(), c.nome));
                continue;
            }
            // A new table has no rows, so NOT NULL can be applied even without a default.
            colunas << declaracao(c, true);
        }
        const QString temporaria = referencia.temporarias.value(t.key());
        s.append({QStringLiteral("Tabela ") + t.key(),
                  (temporaria.isEmpty() ? QStringLiteral("CREATE TABLE ") : QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ")) +
                      q(t.key()) + QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) + QLatin1Char(')') +
                      (temporaria.isEmpty() ? QString() : QStringLiteral(" ON COMMIT %1 ROWS").arg(temporaria))});
    }

    // Kept apart so that type changes go into the script after all the added columns.
    QList<ComandoEstrutura> alargamentos;
    for (auto t = referencia.tabelas.cbegin(); t != referencia.tabelas.cend(); ++t) {
        if (!vivo.tabelas.contains(t.key()))
            continue;
        const QList<ColunaEstrutura>& vivas = vivo.tabelas[t.key()];
        for (const ColunaEstrutura& c : t.value()) {
            // Columns are matched by name, so a different position in the table is no difference.
            const auto viva = std::find_if(vivas.cbegin(), vivas.cend(), [&](const ColunaEstrutura& v) { return v.nome == c.nome; });
            if (viva == vivas.cend()) {
                if (c.tipo.isEmpty()) {
                    ignorar(QStringLiteral("Coluna %1.%2: tipo não reconhecido.").arg(t.key(), c.nome));
                    continue;
                }
                // an existing table's rows would break a NOT NULL without a default value
                const bool naoNulo = c.naoNulo && !c.padrao.isEmpty();
                // The column is still added, but the result is looser than the reference, so the
                // caller is told.
                if (c.naoNulo && !naoNulo)
                    ignorar(QStringLiteral("Coluna %1.%2 criada sem NOT NULL (sem valor padrão para as linhas existentes).")
                                .arg(t.key(), c.nome));
                s.append({QStringLiteral("Coluna %1.%2").arg(t.key(), c.nome),
                          QStringLiteral("ALTER TABLE ") + q(t.key()) + QStringLiteral(" ADD ") + declaracao(c, naoNulo)});
                continue;
            }
            // For a column that exists on both sides the type text alone is compared; a differing
            // default or NOT NULL leaves it as it is.
            if (viva->tipo == c.tipo || c.tipo.isEmpty())
                continue;
            // A type change goes into the script only when alargamento accepts it. VARCHAR(60)
            // against a live VARCHAR(40) becomes an ALTER, while the reverse keeps the live type
            // and is reported.
            if (alargamento(c, *viva))
                alargamentos.append({QStringLiteral("Coluna %1.%2: %3").arg(t.key(), c.nome, c.tipo),
                                     QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(q(t.key()), q(c.nome), c.tipo)});
            else
                ignorar(QStringLiteral("Coluna %1.%2: tipo %3 mantido (a referência tem %4).").arg(t.key(), c.nome, viva->tipo, c.tipo));
        }
    }
    s += alargamentos;

    // Keys of the live constraints, so that one present under another name is not added again.
    QSet<QString> restricoesVivas;
    for (const RestricaoEstrutura& r : vivo.restricoes)
        restricoesVivas.insert(chaveRestricao(r));
    // The order of the three types is required: a foreign key can be created only once the primary
    // or unique key it refers to exists.
    for (const QString& tipo : {QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN KEY")})
        for (const RestricaoEstrutura& r : referencia.restricoes)
            if (r.tipo == tipo && !restricoesVivas.contains(chaveRestricao(r)))
                s.append({QStringLiteral("Restrição %1 de %2").arg(r.tipo, r.tabela), sqlRestricao(r)});

    // Unlike constraints, indexes are matched by name alone; one with the same name is taken as
    // present even if its columns differ.
    for (const IndiceEstrutura& i : referencia.indices) {
        if (vivo.indices.contains(i.nome))
            continue;
        // UNIQUE has to stand before the direction, as Firebird's CREATE INDEX syntax demands.
        QString sql = QStringLiteral("CREATE ") + (i.unico ? QStringLiteral("UNIQUE ") : QString())
                      + (i.descendente ? QStringLiteral("DESC ") : QString()) + QStringLiteral("INDEX ") + q(i.nome)
                      + QStringLiteral(" ON ") + q(i.tabela);
        sql += i.expressao.isEmpty() ? QStringLiteral(" (") + lista(i.colunas) + QLatin1Char(')')
                                     : QStringLiteral(" COMPUTED BY ") + i.expressao;
        s.append({QStringLiteral("Índice ") + i.nome, sql});
    }

    // Compares header and body, so a new parameter, a changed view column list or a trigger's new
    // position counts as a difference just as an edited body does. The CREATE OR ALTER in the
    // header lets one command serve both missing and changed routines.
    auto rotinas = [&](const QMap<QString, RotinaEstrutura>& ref, const QMap<QString, RotinaEstrutura>& vivas, const QString& tipo) {
        for (const RotinaEstrutura& r : emOrdem(ref)) {
            const auto v = vivas.constFind(r.nome);
            if (v != vivas.cend() && v->cabecalho == r.cabecalho && v->corpo == r.corpo)
                continue;
            s.append({tipo + r.nome, r.cabecalho + QLatin1Char('\n') + r.corpo});
        }
    };
    rotinas(referencia.visoes, vivo.visoes, QStringLiteral("Visão "));
    // A procedure may call one created after it (a later script gave an older
    // procedure a new helper): the missing ones are first made with an empty
    // body, so the full ones can follow in creation order.
    for (const RotinaEstrutura& r : emOrdem(referencia.procedimentos))
        if (!vivo.procedimentos.contains(r.nome))
            s.append({QStringLiteral("Procedimento ") + r.nome, r.cabecalho + QStringLiteral("\nBEGIN\nEND")});
    // Procedures that got an empty body above are still absent from vivo, so they come up here
    // again with their full text. A missing procedure thus takes two commands in the script.
    rotinas(referencia.procedimentos, vivo.procedimentos, QStringLiteral("Procedimento "));
    rotinas(referencia.gatilhos, vivo.gatilhos, QStringLiteral("Gatilho "));
    return s;
}

// Multiplies in 64 bits before dividing, so large counts do not overflow and the percentage is cut
// down, not rounded: 3 of 8 gives 37. A maximum of zero or less gives 0 instead of a division by
// zero.
QString textoProgressoBanco(int valor, int maximo) {
    const qint64 pct = maximo > 0 ? qint64(valor) * 100 / maximo : 0;
    return QStringLiteral("Atualizando banco... %1%").arg(pct);
}

// The match is exact and case-sensitive. Any other tipo gives a default ParBancos, which the
// caller has to tell apart from a real pair.
ParBancos parBancos(const QString& tipo) {
    if (tipo == QLatin1String("SERVER"))
        return {QStringLiteral("C:\\Ombrisa\\Server\\bd\\base.fdb"), QStringLiteral("C:\\Ombrisa\\Server\\BD\\Update\\basenovo.fdb")};
    if (tipo == QLatin1String("PDV"))
        return {QStringLiteral("C:\\Ombrisa\\PDV\\BD\\DATPDV.fdb"), QStringLiteral("C:\\Ombrisa\\PDV\\BD\\Update\\datpdvnovo.fdb")};
    return {};
}

// Reads and compares both databases, copies the live one to a backup, then runs the whole script
// in a single transaction on it. The reference is just read. A failure while running or committing
// the script rolls back and comes out as a db::Erro that names the step and the backup's path.
// With no differences it returns early, without a backup.
ResultadoEstrutura atualizarEstruturaBanco(const db::Parametros& vivo, const db::Parametros& referencia,
                                           const QString& pastaCopia, const AvisosEstrutura& avisos) {
    auto log = [&](const QString& t) {
        if (avisos.log)
            avisos.log(t);
    };
    ResultadoEstrutura r;
    QList<ComandoEstrutura> script;
    {
        // The two reading connections live just inside this block; the script and r.ignoradas are
        // declared outside because the run needs them afterwards.
        log(QStringLiteral("Conectando ao banco de referência: ") + referencia.arquivo);
        db::Conexao cref(db::Modo::Explicito);
        cref.abrir(referencia);
        log(QStringLiteral("Conectando ao banco de dados: ") + vivo.arquivo);
        db::Conexao cvivo(db::Modo::Explicito);
        cvivo.abrir(vivo);
        log(QStringLiteral("Lendo a estrutura do banco de dados."));
        const Estrutura ev = lerEstrutura(cvivo);
        log(QStringLiteral("Lendo a estrutura do banco de referência."));
        const Estrutura er = lerEstrutura(cref);
        log(QStringLiteral("Comparando as estruturas."));
        // The reference goes first and the live database second. Swapped, the script would
        // describe what the reference lacks.
        script = scriptDiferencas(er, ev, &r.ignoradas);
    }
    for (const QString& i : std::as_const(r.ignoradas))
        log(QStringLiteral("Mantido: ") + i);
    // Checked after the list of kept items is logged, so differences that produced no command
    // still reach the log.
    if (script.isEmpty()) {
        log(QStringLiteral("As estruturas são iguais: nada a atualizar."));
        return r;
    }

    QDir().mkpath(pastaCopia);
    // The name is the database's base name plus the current date and time to the second, so runs
    // at different moments do not share a backup file. completeBaseName cuts just the last
    // extension: "loja.matriz.fdb" gives "loja.matriz".
    r.copia = QDir(pastaCopia).filePath(QFileInfo(vivo.arquivo).completeBaseName() + QStringLiteral("__")
                                        + QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy__HH-mm-ss"))
                                        + QStringLiteral(".fbk"));
    log(QStringLiteral("Cópia de segurança do banco de dados em ") + QDir::toNativeSeparators(r.copia));
    // Comes before the connection that makes the changes is opened; an exception here ends the run
    // with no statement executed.
    db::backup(vivo, r.copia);

    // the connection's own transaction holds every statement: bodies of
    // procedures and triggers carry ":name" variables and go to the server
    // as they are, and indexes are built only at the commit
    db::Conexao conexao(db::Modo::Explicito);
    conexao.abrir(vivo);
    // Rolls back first and then builds the error; it returns the error instead of throwing it, so
    // the call sites read "throw falhar(...)". It uses r.copia, which is set by then.
    auto falhar = [&](const QString& passo, const db::Erro& e) {
        try {
            conexao.desfazer();
        } catch (const db::Erro&) {
            // the failure being reported is the one that matters
        }
        // the engine's lock-conflict text would send the user to wait, when what
        // frees the object is closing the program on the other workstations
        const QString motivo = e.temCodigo(kObjetoEmUso)
                                   ? QStringLiteral("em uso em outro terminal. Feche o programa nos outros terminais e "
                                                    "tente novamente.")
                                   : e.texto();
        // The engine's codes are passed on with the new text, so a caller can still test the error
        // with temCodigo.
        return db::Erro(QStringLiteral("%1: %2\nNenhuma alteração foi gravada; a cópia de segurança está em %3.")
                            .arg(passo, motivo, QDir::toNativeSeparators(r.copia)),
                        e.codigos());
    };
    // The first call reports 0 of the total, which gives the receiver the maximum before any work
    // is done.
    if (avisos.progresso)
        avisos.progresso(0, int(script.size()));
    for (int i = 0; i < script.size(); ++i) {
        log(script[i].descricao);
        try {
            conexao.executar(script[i].sql);
        } catch (const db::Erro& e) {
            // Leaves at the first failing command: later ones may depend on it, and the rollback
            // undoes those that had already run.
            throw falhar(script[i].descricao, e);
        }
        if (avisos.progresso)
            avisos.progresso(i + 1, int(script.size()));
    }
    try {
        conexao.confirmar();
    } catch (const db::Erro& e) {
        // The engine runs definitions at the commit: the step is the one whose object its text names.
        log(e.detalhe());
        // Used when no command's object name turns up in the engine's text.
        QString passo = QStringLiteral("Gravação das alterações");
        for (const ComandoEstrutura& c : script) {
            // Takes the object name out of the description: "Coluna PRODUTOS.PRECO: NUMERIC(15,2)"
            // gives "PRODUTOS.PRECO:" as its second word, then "PRODUTOS.PRECO" before the colon,
            // then "PRECO" after the last dot. The wording of the descriptions in scriptDiferencas
            // therefore matters here: the name has to stay the second word. The first command in
            // script order that matches is the one reported.
            const QString nome = c.descricao.section(u' ', 1, 1).section(u':', 0, 0).section(u'.', -1);
            if (!nome.isEmpty() && e.detalhe().contains(nome)) {
                passo = c.descricao;
                break;
            }
        }
        throw falhar(passo, e);
    }
    // Set only after the commit went through, so a count in the result means the changes were
    // written.
    r.comandos = int(script.size());
    log(QStringLiteral("Estrutura do banco de dados atualizada: %1 alteração(ões).").arg(r.comandos));
    return r;
}

}  // namespace core
