/*
 * Loads, checks and stores brands, and stores or deletes colours and sizes. One ordered column
 * list drives the brand's select, insert, update and field mapping. The save functions follow one
 * path: require the row as read for an update, normalise the fields, draw a code through econexao2
 * for a new row, then compare and write inside one posting on Conexao. They change the caller's
 * object in place, so it ends up holding the stored values and the new code. Colour and size
 * deletions are logged once their posting has returned.
 */
#include "produtos/marcas.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "core/texto.h"

namespace produtos {

namespace {

// The order is a contract: the pointer arrays in valorMarca and marcaDe are indexed by position in
// this list, with DATA at index 2. A new column has to go into all three at the same place.
const QStringList& colunasMarca() {
    static const QStringList c = {
        QStringLiteral("CODIGO"),    QStringLiteral("NOME"),      QStringLiteral("DATA"),     QStringLiteral("ENDERECO"),
        QStringLiteral("NUMERO"),    QStringLiteral("BAIRRO"),    QStringLiteral("CIDADE"),   QStringLiteral("UF"),
        QStringLiteral("CEP"),       QStringLiteral("TELEFONE1"), QStringLiteral("TELEFONE2"), QStringLiteral("FAX"),
        QStringLiteral("CELULAR1"),  QStringLiteral("CELULAR2"),  QStringLiteral("CONTATO1"), QStringLiteral("CONTATO2"),
        QStringLiteral("EMAIL"),     QStringLiteral("HOMEPAGE"),  QStringLiteral("CNPJ"),     QStringLiteral("IE")};
    return c;
}

// Finds the field through the column's position: "UF" is at 7, and so is &m.UF. The name must come
// from colunasMarca, since an unknown one gives index -1 and has no field.
QVariant valorMarca(const Marca& m, const QString& coluna) {
    const QString* textos[] = {&m.CODIGO,    &m.NOME,      nullptr,      &m.ENDERECO, &m.NUMERO,   &m.BAIRRO,  &m.CIDADE,
                               &m.UF,        &m.CEP,       &m.TELEFONE1, &m.TELEFONE2, &m.FAX,    &m.CELULAR1, &m.CELULAR2,
                               &m.CONTATO1,  &m.CONTATO2,  &m.EMAIL,     &m.HOMEPAGE,  &m.CNPJ,   &m.IE};
    const int i = colunasMarca().indexOf(coluna);
    // DATA is not text, so its slot is a null pointer that must not be followed. An invalid date
    // becomes a null value.
    if (i == 2)
        return m.DATA.isValid() ? QVariant(m.DATA) : QVariant();
    return *textos[i];
}

// Needs a query already standing on a row and selecting the full column list.
Marca marcaDe(const db::Consulta& q) {
    Marca m;
    QString* textos[] = {&m.CODIGO,   &m.NOME,     nullptr,      &m.ENDERECO,  &m.NUMERO, &m.BAIRRO,   &m.CIDADE,
                         &m.UF,       &m.CEP,      &m.TELEFONE1, &m.TELEFONE2, &m.FAX,    &m.CELULAR1, &m.CELULAR2,
                         &m.CONTATO1, &m.CONTATO2, &m.EMAIL,     &m.HOMEPAGE,  &m.CNPJ,   &m.IE};
    for (int i = 0; i < colunasMarca().size(); ++i) {
        if (i == 2)
            m.DATA = q.dataHora(QStringLiteral("DATA"));
        else
            *textos[i] = q.texto(colunasMarca().at(i));
    }
    return m;
}

}  // namespace

QString tituloMarca(int ramoAtividade) {
    return ramoAtividade == 4 ? QStringLiteral("LABORATÓRIOS | Ficha de Cadastro")
                              : QStringLiteral("MARCA/FABRICANTE | Ficha de Cadastro");
}

// The space ending the first literal keeps AP and FN apart when the two literals join and are
// split.
const QStringList& listaUFMarca() {
    static const QStringList l = QStringLiteral("SP MG RJ RS SC PR ES DF MT MS GO TO BA SE AL PB PE MA RN CE PI PA AM AP "
                                                "FN AC RR RO")
                                     .split(QLatin1Char(' '));
    return l;
}

// CODIGO decides the row, and no match gives nullopt. The result also has the shape gravarMarca
// expects as `lida`.
std::optional<Marca> lerMarca(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000019 where CODIGO = :C").arg(colunasMarca().join(',')));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return marcaDe(q);
}

// The typed name is trimmed and upper-cased here and the column is upper-cased by the database, so
// " nova " finds "Nova". With several matches the lowest CODIGO is returned; excetoCodigo keeps a
// brand from matching itself.
std::optional<Marca> marcaMesmoNome(db::Conexao& conexao, const QString& nome, const QString& excetoCodigo) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000019 where upper(NOME) = :N and CODIGO <> :C "
                                           "order by CODIGO")
                                .arg(colunasMarca().join(',')));
    q.param(QStringLiteral("N"), core::maiusculas(nome.trimmed())).param(QStringLiteral("C"), excetoCodigo);
    if (!q.proxima())
        return std::nullopt;
    return marcaDe(q);
}

QString perguntaMarcaDuplicada(const Marca& e) {
    // The three values go in with one arg call, so a "%2" inside a brand's name is not taken for a
    // placeholder.
    return QStringLiteral("Existe uma marca/fabricante cadastrado com este nome!\n%1 - %2\nEndereço: %3!\n"
                          "Deseja prosseguir?")
        .arg(e.CODIGO, e.NOME, e.ENDERECO);
}

// An empty CNPJ is accepted and stays empty, so the field is optional.
QString cnpjMarca(const QString& digitado) {
    const QString t = digitado.trimmed();
    if (t.isEmpty())
        return t;
    if (!core::TestaCnpj(t))
        throw core::Erro(QStringLiteral("CNPJ Inválido!"));
    // The number has passed the check by now, and a slash is taken to mean the mask is already
    // there. Without one, 12345678000195 becomes 12.345.678/0001-95.
    if (t.contains(QLatin1Char('/')))
        return t;
    return core::formatarMascara(core::caracteresCnpj(t), QStringLiteral("99.999.999/9999-99"));
}

// Only the punctuation is handled, with no check of the digits: 01310100 becomes 01310-100.
QString cepMarca(const QString& digitado) {
    const QString t = digitado.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('-')))
        return t;
    return core::formatarMascara(t, QStringLiteral("99999-999"));
}

void gravarMarca(const ConexoesProduto& c, Marca& m, bool nova, const Marca* lida) {
    // An update dereferences `lida` inside the posting, so it must not be null there; an insert
    // never uses it.
    if (!nova)
        core::exigirLinhaLida(lida, QStringLiteral("c000019"));
    if (m.NOME.trimmed().isEmpty())
        throw core::Erro(QStringLiteral("Favor informar um nome válido para este registro!"));
    // CNPJ and CEP are settled before the code is drawn, so a refused CNPJ costs no number.
    m.CNPJ = cnpjMarca(m.CNPJ);
    m.CEP = cepMarca(m.CEP);
    m.NOME = core::maiusculas(m.NOME);
    m.CONTATO1 = core::maiusculas(m.CONTATO1);
    m.CONTATO2 = core::maiusculas(m.CONTATO2);
    m.EMAIL = m.EMAIL.toLower();
    m.HOMEPAGE = m.HOMEPAGE.toLower();
    // A code already present is kept, so calling again with the same object after a failed insert
    // reuses the number drawn the first time.
    if (nova && m.CODIGO.isEmpty())
        m.CODIGO = core::codifica(c.econexao2, QStringLiteral("000019"));
    // Only a new brand gets today's date, at midnight; an update with no date stores null.
    if (nova && !m.DATA.isValid())
        m.DATA = QDateTime(QDate::currentDate(), QTime(0, 0));
    // CODIGO is left out of the set pairs because it is the key in the where clause. It still
    // appears as a parameter in both statements, so one binding loop serves insert and update.
    QStringList params, pares;
    for (const QString& col : colunasMarca()) {
        params << QLatin1Char(':') + col;
        if (col != QLatin1String("CODIGO"))
            pares << col + QStringLiteral(" = :") + col;
    }
    const QString sql = nova ? QStringLiteral("insert into c000019 (%1) values (%2)")
                                   .arg(colunasMarca().join(','), params.join(','))
                             : QStringLiteral("update c000019 set %1 where CODIGO = :CODIGO").arg(pares.join(','));
    core::postar(c.Conexao, [&] {
        if (!nova) {
            // The row as read is rebuilt as a column-to-value map and compared in the same posting
            // as the update, so a mismatch stops it before the write.
            core::LinhaLida l;
            for (const QString& col : colunasMarca())
                l.insert(col, valorMarca(*lida, col));
            core::conferirLinhaLida(c.Conexao, QStringLiteral("c000019"), colunasMarca(), l);
        }
        db::Consulta q(c.Conexao, sql);
        for (const QString& col : colunasMarca())
            q.param(col, valorMarca(m, col));
        q.executar();
    });
}

// Deletes by code alone, with no comparison against a row read earlier and no log entry; a code
// that is not there deletes nothing.
void excluirMarca(const ConexoesProduto& c, const QString& codigo) {
    core::postar(c.Conexao, [&] {
        db::Consulta q(c.Conexao, QStringLiteral("delete from c000019 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo).executar();
    });
}

// An empty CODIGO means insert, anything else means update, which then needs `lida`.
void gravarCor(const ConexoesProduto& c, Cor& cor, const Cor* lida) {
    if (!cor.CODIGO.isEmpty())
        core::exigirLinhaLida(lida, QStringLiteral("c000129"));
    cor.COR = core::maiusculas(cor.COR);
    // Taken before the draw fills CODIGO; tested later, a new colour would look like an update.
    const bool nova = cor.CODIGO.isEmpty();
    if (nova)
        cor.CODIGO = core::codifica(c.econexao2, QStringLiteral("000129"));
    core::postar(c.Conexao, [&] {
        // The comparison covers NOME and COR, the two columns the update sets.
        if (!nova)
            core::conferirLinhaLida(c.Conexao, QStringLiteral("c000129"), {QStringLiteral("NOME"), QStringLiteral("COR")},
                                    {{QStringLiteral("CODIGO"), lida->CODIGO},
                                     {QStringLiteral("NOME"), lida->NOME},
                                     {QStringLiteral("COR"), lida->COR}});
        db::Consulta q(c.Conexao, nova ? QStringLiteral("insert into c000129 (CODIGO, NOME, COR) values (:C, :N, :K)")
                                       : QStringLiteral("update c000129 set NOME = :N, COR = :K where CODIGO = :C"));
        // Bound by name because :C comes first in the insert and last in the update.
        q.param(QStringLiteral("C"), cor.CODIGO).param(QStringLiteral("N"), cor.NOME).param(QStringLiteral("K"), cor.COR);
        q.executar();
    });
}

// Same sequence as gravarCor, with TAMANHO as the only column compared and updated.
void gravarTamanho(const ConexoesProduto& c, Tamanho& t, const Tamanho* lido) {
    if (!t.CODIGO.isEmpty())
        core::exigirLinhaLida(lido, QStringLiteral("c000128"));
    t.TAMANHO = core::maiusculas(t.TAMANHO);
    // Must also be decided before CODIGO is filled in.
    const bool novo = t.CODIGO.isEmpty();
    if (novo)
        t.CODIGO = core::codifica(c.econexao2, QStringLiteral("000128"));
    core::postar(c.Conexao, [&] {
        if (!novo)
            core::conferirLinhaLida(c.Conexao, QStringLiteral("c000128"), {QStringLiteral("TAMANHO")},
                                    {{QStringLiteral("CODIGO"), lido->CODIGO}, {QStringLiteral("TAMANHO"), lido->TAMANHO}});
        db::Consulta q(c.Conexao, novo ? QStringLiteral("insert into c000128 (CODIGO, TAMANHO) values (:C, :T)")
                                       : QStringLiteral("update c000128 set TAMANHO = :T where CODIGO = :C"));
        q.param(QStringLiteral("C"), t.CODIGO).param(QStringLiteral("T"), t.TAMANHO).executar();
    });
}

// Takes the whole colour because the log text needs its name and COR, though the delete uses only
// the code.
void excluirCor(const ConexoesProduto& c, const Cor& cor) {
    core::postar(c.Conexao, [&] {
        db::Consulta q(c.Conexao, QStringLiteral("delete from c000129 where CODIGO = :C"));
        q.param(QStringLiteral("C"), cor.CODIGO).executar();
    });
    // Outside the posting, so a deletion that throws leaves no log entry and a repeated posting
    // does not log twice.
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu Cor - ") + cor.NOME + QStringLiteral(" / ") + cor.COR, 3);
}

// Only the code is passed in, so the log entry cannot say which size went.
void excluirTamanho(const ConexoesProduto& c, const QString& codigo) {
    core::postar(c.Conexao, [&] {
        db::Consulta q(c.Conexao, QStringLiteral("delete from c000128 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo).executar();
    });
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu Tamanho"), 3);
}

}  // namespace produtos
