// The chart of accounts.
#include "caixa/plano_contas.h"

#include "caixa/movimento_caixa.h"
#include "core/cadastro.h"
#include "core/postagem.h"

namespace caixa {

namespace {

// Callers append their own where and order by, so columns there need the p. prefix: both sides of
// the self-join have the same names. The left join keeps accounts without a group, such as the
// roots, with GRUPO null.
const QString kSelecao = QStringLiteral(
    "select p.CODIGO, p.CONTA, p.TIPO, p.NIVEL, p.CLASSIFICACAO, p.CODGRUPO, g.CONTA as GRUPO "
    "from c000035 p left join c000035 g on g.CODIGO = p.CODGRUPO");

// A null TIPO or NIVEL becomes 0, which matches no real type or level, so tipoConta gives an empty
// text for it.
Conta contaDaLinha(const db::Consulta& q) {
    Conta c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.conta = q.texto(QStringLiteral("CONTA"));
    c.tipo = q.ehNulo(QStringLiteral("TIPO")) ? 0 : static_cast<int>(q.inteiro(QStringLiteral("TIPO")));
    c.nivel = q.ehNulo(QStringLiteral("NIVEL")) ? 0 : static_cast<int>(q.inteiro(QStringLiteral("NIVEL")));
    c.classificacao = q.texto(QStringLiteral("CLASSIFICACAO"));
    c.codgrupo = q.texto(QStringLiteral("CODGRUPO"));
    c.grupo = q.texto(QStringLiteral("GRUPO"));
    return c;
}

// The highest number among the classifications `prefixo` + digits of `largura`.
int maiorNumero(db::Conexao& conexao, const QString& prefixo, int largura) {
    // The length test keeps deeper levels out. With prefix "1." and width 2 only four-character
    // texts count, so "1.01" is read and "1.01.001", which also starts with "1.", is not.
    db::Consulta q(conexao, QStringLiteral("select CLASSIFICACAO from c000035 where CLASSIFICACAO starting with :P "
                                           "and char_length(CLASSIFICACAO) = :L"));
    q.param(QStringLiteral("P"), prefixo).param(QStringLiteral("L"), prefixo.size() + largura);
    int maior = 0;
    while (q.proxima()) {
        bool ok = false;
        // A tail that is not a number is skipped. With nothing left to count the result stays 0,
        // so the callers start at 1.
        const int n = q.texto(QStringLiteral("CLASSIFICACAO")).mid(prefixo.size()).toInt(&ok);
        if (ok && n > maior)
            maior = n;
    }
    return maior;
}

}  // namespace

QString tipoConta(int tipo) {
    return tipo == 1 ? QStringLiteral("RECEITA") : tipo == 2 ? QStringLiteral("DESPESA") : QString();
}

QList<Conta> listarContas(db::Conexao& conexao, const QString& ordem) {
    const QString coluna = ordem == QLatin1String("CONTA") ? QStringLiteral("p.CONTA") : QStringLiteral("p.CLASSIFICACAO");
    db::Consulta q(conexao, kSelecao + QStringLiteral(" order by ") + coluna);
    QList<Conta> r;
    while (q.proxima())
        r.append(contaDaLinha(q));
    return r;
}

std::optional<Conta> lerConta(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, kSelecao + QStringLiteral(" where p.CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return contaDaLinha(q);
}

// Gaps are not reused: with "1.01" and "1.03" present the answer is "1.04". Any type other than 1
// is numbered under "2.". Nothing is reserved here, which is why gravarConta looks for the
// classification again before inserting.
QString proximoGrupo(db::Conexao& conexao, int tipo) {
    const QString raiz = tipo == 1 ? QStringLiteral("1.") : QStringLiteral("2.");
    const int n = maiorNumero(conexao, raiz, 2) + 1;
    // past 99 the two digits would repeat an existing group
    if (n > 99)
        throw Recusa(QStringLiteral("Já existem 99 grupos nesta raiz! Não é possível incluir outro."));
    // The padding keeps the fixed width that maiorNumero selects by. An unpadded "1.9" would be
    // missed by the next count and would sort after "1.10" as text.
    return raiz + QString::number(n).rightJustified(2, u'0');
}

// The group comes without its final dot. "2.01" gives the prefix "2.01.", and with three digits
// the search is for eight characters; if the highest is "2.01.007" the result is "2.01.008".
QString proximaSubconta(db::Conexao& conexao, const QString& classificacaoGrupo) {
    const QString prefixo = classificacaoGrupo + u'.';
    const int n = maiorNumero(conexao, prefixo, 3) + 1;
    if (n > 999)
        throw Recusa(QStringLiteral("Já existem 999 contas neste subgrupo! Não é possível incluir outra."));
    return prefixo + QString::number(n).rightJustified(3, u'0');
}

// On a change only the name is written, whatever else `entrada` carries, and `lida` is required;
// on an insert `lida` is not used. The returned copy has the name as cut and, for an insert, the
// level worked out here.
Conta gravarConta(db::Conexao& conexao, const Conta& entrada, bool inserindo, const Conta* lida) {
    if (!inserindo)
        core::exigirLinhaLida(lida, QStringLiteral("c000035"));
    Conta c = entrada;
    if (c.conta.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Favor informar o nome da conta!"));
    // A long name is shortened, not refused. Trimming serves only the emptiness test above, so
    // outer spaces are stored.
    c.conta = c.conta.left(40);
    core::postar(conexao, [&] {
        if (!inserindo) {
            // The name the screen read is compared inside the same posting as the update, so a
            // refusal comes before anything is changed.
            core::conferirLinhaLida(conexao, QStringLiteral("c000035"), {QStringLiteral("CONTA")},
                                    {{QStringLiteral("CODIGO"), c.codigo}, {QStringLiteral("CONTA"), lida->conta}});
            db::Consulta u(conexao, QStringLiteral("update c000035 set CONTA = :N where CODIGO = :C"));
            if (u.param(QStringLiteral("N"), c.conta).param(QStringLiteral("C"), c.codigo).executar() == 0)
                throw Recusa(QStringLiteral("Nenhum registro foi selecionado!"));
            return;
        }
        // "1.01" has 4 characters and gives level 2; "1.01.001" has 8 and gives level 3. Level 1
        // is never assigned here, so the roots cannot be created through this function.
        c.nivel = c.classificacao.size() <= 4 ? 2 : 3;
        // An empty classification is not checked, so several accounts may be without one.
        if (!c.classificacao.isEmpty()) {
            // two workstations may have computed the same place at once
            db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000035 where CLASSIFICACAO = :K"));
            if (q.param(QStringLiteral("K"), c.classificacao).proxima())
                throw Recusa(QStringLiteral("Já existe uma conta com a classificação ") + c.classificacao +
                             QStringLiteral("! Escolha o subgrupo outra vez."));
        }
        // An empty group code is stored as NULL, not as an empty text.
        db::Consulta i(conexao, QStringLiteral("insert into c000035 (CODIGO, CONTA, TIPO, NIVEL, CLASSIFICACAO, "
                                               "CODGRUPO) values (:C, :N, :T, :L, :K, :G)"));
        i.param(QStringLiteral("C"), c.codigo)
            .param(QStringLiteral("N"), c.conta)
            .param(QStringLiteral("T"), c.tipo)
            .param(QStringLiteral("L"), c.nivel)
            .param(QStringLiteral("K"), c.classificacao)
            .param(QStringLiteral("G"), c.codgrupo.isEmpty() ? QVariant() : QVariant(c.codgrupo))
            .executar();
    });
    return c;
}

// The level stored in the table decides what is deleted, so the account is read first and an
// unknown code is refused before any delete.
void excluirConta(db::Conexao& conexao, const QString& codigo) {
    const auto c = lerConta(conexao, codigo);
    if (!c)
        throw Recusa(QStringLiteral("Nenhum registro foi selecionado!"));
    if (c->nivel == 1)
        throw Recusa(QStringLiteral("Conta de Nível Superior do Sistema! Impossível excluir!"));
    core::postar(conexao, [&] {
        // Sub-accounts are found by CODGRUPO, the group's CODIGO, not by classification. They go
        // before the row they refer to. For any other level only the account's own row is deleted.
        if (c->nivel == 2) {
            db::Consulta d(conexao, QStringLiteral("delete from c000035 where CODGRUPO = :C"));
            d.param(QStringLiteral("C"), codigo).executar();
        }
        db::Consulta d(conexao, QStringLiteral("delete from c000035 where CODIGO = :C"));
        d.param(QStringLiteral("C"), codigo).executar();
    });
}

}  // namespace caixa
