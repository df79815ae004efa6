// The list's delete and zero of an output invoice.
#include "fiscal/comandos_nota.h"

#include "core/postagem.h"
#include "db/conexao.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fiscal {

namespace {

struct ItemDoComando {
    QString codlancamento, codproduto, codgrade, serial;
    double qtde = 0;
};

QList<ItemDoComando> lerItens(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODLANCAMENTO, CODPRODUTO, CODGRADE, SERIAL, QTDE from c000062 "
                                           "where CODNOTA = :N order by CODIGO"));
    q.param(QStringLiteral("N"), codigo);
    QList<ItemDoComando> r;
    while (q.proxima())
        r << ItemDoComando{q.texto(QStringLiteral("CODLANCAMENTO")).trimmed(),
                           q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("CODGRADE")).trimmed(),
                           q.texto(QStringLiteral("SERIAL")).trimmed(), q.real(QStringLiteral("QTDE"))};
    return r;
}

NotaDoComando lerOuRecusar(db::Conexao& conexao, const QString& codigo) {
    const auto n = lerNotaDoComando(conexao, codigo);
    if (!n)
        throw RecusaComandoNota(QStringLiteral("Atenção"), QString::fromUtf8(kNotaNaoEncontrada));
    return *n;
}

}  // namespace

std::optional<NotaDoComando> lerNotaDoComando(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERO, MOVIMENTO, BAIXA_ESTOQUE, NFE_XML, DATA, SITUACAO, "
                                           "NFE_SITUACAO from c000061 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    NotaDoComando n;
    n.codigo = q.texto(QStringLiteral("CODIGO"));
    n.numero = q.texto(QStringLiteral("NUMERO"));
    n.movimento = q.texto(QStringLiteral("MOVIMENTO"));
    n.baixaEstoque = q.texto(QStringLiteral("BAIXA_ESTOQUE"));
    n.nfeXml = q.texto(QStringLiteral("NFE_XML"));
    n.data = q.data(QStringLiteral("DATA"));
    n.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
    if (!q.ehNulo(QStringLiteral("NFE_SITUACAO")))
        n.nfeSituacao = static_cast<int>(q.inteiro(QStringLiteral("NFE_SITUACAO")));
    return n;
}

bool temPrestacaoPaga(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000049 where CODVENDA = :V and VALOR_PAGO > 0"));
    q.param(QStringLiteral("V"), QStringLiteral("NF") + codigo);
    return q.proxima();
}

NotaDoComando excluirNotaSaida(db::Conexao& conexao, const QString& codigo) {
    NotaDoComando n;
    core::postar(conexao, [&] {
        // the row locked first: a second workstation deleting it waits here, then finds it gone
        db::Consulta(conexao, QStringLiteral("update c000061 set CODIGO = CODIGO where CODIGO = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
        n = lerOuRecusar(conexao, codigo);
        if (n.nfeSituacao == 6)
            throw RecusaComandoNota(QStringLiteral("Varlento"),
                                    QStringLiteral("Nota Validada e Transmitida, não é possível realizar o procedimento."));
        if (temPrestacaoPaga(conexao, codigo))
            throw RecusaComandoNota(QStringLiteral("Aviso"), QString::fromUtf8(kPrestacaoPaga));
        db::Consulta(conexao, QStringLiteral("delete from c000117 where COD_NOTA = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
        db::Consulta(conexao, QStringLiteral("delete from c000049 where CODVENDA = :V"))
            .param(QStringLiteral("V"), QStringLiteral("NF") + codigo)
            .executar();
        if (n.situacao == 1) {
            const bool saida = n.movimento == QLatin1String("S");
            const bool estoque = n.baixaEstoque == QLatin1String("S");
            for (const ItemDoComando& i : lerItens(conexao, codigo)) {
                if (!i.codlancamento.isEmpty() && i.codlancamento != QLatin1String("XXXXXX"))
                    db::Consulta(conexao, QStringLiteral("delete from c000032 where CODIGO = :L"))
                        .param(QStringLiteral("L"), i.codlancamento)
                        .executar();
                if (!estoque)
                    continue;
                if (!i.codgrade.isEmpty())
                    db::Consulta(conexao, QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + :Q "
                                                         "where CODPRODUTO = :P and CODIGO = :G"))
                        .param(QStringLiteral("Q"), saida ? i.qtde : -i.qtde)
                        .param(QStringLiteral("P"), i.codproduto)
                        .param(QStringLiteral("G"), i.codgrade)
                        .executar();
                if (!i.serial.isEmpty())
                    db::Consulta(conexao, QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = null, "
                                                         "CODCLIENTE = null, DATAVENDA = null, CODVENDA = null, "
                                                         "PRECOVENDA = 0 where SERIAL = :S and CODPRODUTO = :P"))
                        .param(QStringLiteral("S"), i.serial)
                        .param(QStringLiteral("P"), i.codproduto)
                        .executar();
            }
            db::Consulta(conexao, QStringLiteral("delete from c000062 where CODNOTA = :C"))
                .param(QStringLiteral("C"), codigo)
                .executar();
        }
        db::Consulta(conexao, QStringLiteral("delete from c000061 where CODIGO = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
    });
    return n;
}

bool excluirXmlNota(const QString& arquivo, const QString& pastaNFe) {
    if (arquivo.trimmed().isEmpty() || pastaNFe.trimmed().isEmpty())
        return false;
    const QFileInfo f(platform::mapearCaminho(arquivo.trimmed()));
    const QString pasta = QFileInfo(platform::mapearCaminho(pastaNFe.trimmed())).canonicalFilePath();
    if (pasta.isEmpty() || !f.exists() || f.isSymLink() || !f.isFile())
        return false;
    const QString real = f.canonicalFilePath();
    if (!real.startsWith(pasta + QLatin1Char('/'), Qt::CaseInsensitive) ||
        !f.fileName().endsWith(QStringLiteral("-nfe.xml"), Qt::CaseInsensitive))
        return false;
    QFile arq(real);
    if (!arq.open(QIODevice::ReadOnly))
        return false;
    if (arq.readAll().contains("<protNFe"))
        return false;
    arq.close();
    return QFile::remove(real);
}

void zerarNotaSaida(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        const NotaDoComando n = lerOuRecusar(conexao, codigo);
        if (n.situacao == 1)
            throw RecusaComandoNota(QStringLiteral("Erro"), QStringLiteral("Esta nota fiscal não está cancelada!"));
        db::Consulta(conexao, QStringLiteral("update c000062 set QTDE = 0, UNITARIO = 0, TOTAL = 0, SUBTOTAL = 0, "
                                             "DESCONTO = 0, BASE_CALCULO = 0, VALOR_ICMS = 0, ICMS = 0, ICMS_SUB = 0, "
                                             "ISENTO = 0 where CODNOTA = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
        db::Consulta(conexao, QStringLiteral("update c000061 set VALOR_PRODUTOS = 0, TOTAL_NOTA = 0, DESCONTO = 0, "
                                             "BASE_CALCULO = 0, VALOR_ICMS = 0, BASE_SUB = 0, ICMS_SUB = 0, FRETE = 0, "
                                             "SEGURO = 0, OUTRAS_DESPESAS = 0, VALOR_TOTAL_IPI = 0 where CODIGO = :C"))
            .param(QStringLiteral("C"), codigo)
            .executar();
    });
}

}  // namespace fiscal
