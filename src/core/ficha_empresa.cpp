// The store sheet of the "Empresa" page.
#include "core/ficha_empresa.h"

namespace core {

QList<QPair<QString, QString>> fichaEmpresa(db::Conexao& conexao, const QString& codigoLoja) {
    static const QPair<const char*, const char*> kLinhas[] = {
        {"EMPRESA", "FILIAL"}, {"ENDEREÇO", "ENDERECO"}, {"BAIRRO", "BAIRRO"},
        {"CIDADE", "CIDADE"},  {"CEP", "CEP"},            {"TELEFONE", "TELEFONE"},
        {"RESPONSÁVEL", "RESPONSAVEL"}, {"IE", "IE"}, {"IM", "INSC_MUNICIPAL"},
        {"CNPJ", "CNPJ"}, {"E-MAIL", "EMAIL"}, {"RAMO ATIVIDADE", "ATIVIDADE"},
    };
    QStringList colunas;
    for (const auto& l : kLinhas)
        colunas << QString::fromLatin1(l.second);
    db::Consulta q(conexao, QStringLiteral("select %1 from c000004 where CODIGO = :C").arg(colunas.join(QStringLiteral(", "))));
    q.param(QStringLiteral("C"), codigoLoja);
    QList<QPair<QString, QString>> r;
    if (!q.proxima())
        return r;
    for (const auto& l : kLinhas)
        r.append({QString::fromUtf8(l.first), q.texto(QString::fromLatin1(l.second))});
    return r;
}

}  // namespace core
