/*
 * Turns the contact fields of a registration into one new row of c000034. The situation flag gates
 * the whole call; past it come the code from codifica, the conversion of vtipoi to a number and
 * the insert, all on the connection passed in. The values reach the SQL as named parameters, so a
 * quote in a name cannot break the statement.
 */
#include "core/agenda.h"

#include "core/codigos.h"
#include "core/erro.h"

namespace core {

void agenda(db::Conexao& econexao2, const QString& vsituacao, const QString& vtipo, const QString& vnome,
            const QString& vtelefone1, const QString& vtelefone2, const QString& vtelefone3, const QString& vcelular,
            const QString& vemail, const QString& vfax, const QString& vhomepage, const QString& vtipoi) {
    if (vsituacao != QLatin1String("1"))
        return;
    const QString codigo = codifica(econexao2, QStringLiteral("000034"));
    bool ok = false;
    // Outer blanks are tolerated, so " 3 " gives 3. An empty text, "2.5" or a number beyond the
    // int range leaves ok false and ends in ErroConversao.
    const int tipoi = vtipoi.trimmed().toInt(&ok);
    if (!ok)
        throw ErroConversao(QStringLiteral("'%1' is not a valid integer value").arg(vtipoi));

    db::Consulta q(econexao2, QStringLiteral("insert into c000034 (codigo, tipo, nome, telefone1, telefone2, telefone3, "
                                             "celular, email, fax, homepage, tipoi) values (:codigo, :tipo, :nome, "
                                             ":telefone1, :telefone2, :telefone3, :celular, :email, :fax, :homepage, "
                                             ":tipoi)"));
    // An empty text is stored as an empty value, never as NULL.
    auto texto = [](const QString& s) { return QVariant(s.isNull() ? QStringLiteral("") : s); };
    // tipo is bound as text and tipoi as the converted integer; they are separate columns.
    q.param(QStringLiteral("codigo"), codigo)
        .param(QStringLiteral("tipo"), texto(vtipo))
        .param(QStringLiteral("nome"), texto(vnome))
        .param(QStringLiteral("telefone1"), texto(vtelefone1))
        .param(QStringLiteral("telefone2"), texto(vtelefone2))
        .param(QStringLiteral("telefone3"), texto(vtelefone3))
        .param(QStringLiteral("celular"), texto(vcelular))
        .param(QStringLiteral("email"), texto(vemail))
        .param(QStringLiteral("fax"), texto(vfax))
        .param(QStringLiteral("homepage"), texto(vhomepage))
        .param(QStringLiteral("tipoi"), tipoi);
    q.executar();
}

}  // namespace core
