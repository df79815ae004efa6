// The scale files. Layouts are the scale makers' import formats: fixed
// widths, Windows-1252, CR LF. A number that does not fit refuses its product
// instead of pushing the rest of the line out of place.
#include "produtos_troca/balanca.h"

#include "core/codigo_pagina.h"
#include "core/erro.h"
#include "core/processos.h"
#include "db/conexao.h"
#include "platform/dbf.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <memory>

namespace produtos_troca {

namespace {

const QString kSetor = QStringLiteral("GERAL       ");  // GERAL and seven blanks

// A text cut to its width and filled with blanks on the right.
QString texto(const QString& t, int largura) { return t.left(largura).leftJustified(largura, u' '); }

// A value filled with zeros on the left; one that does not fit refuses the product.
QString zeros(const QString& valor, int largura, const QString& campo) {
    // Refusing beats cutting: a code or price with digits dropped would still look valid to the
    // scale. For width 6, "1234" becomes "001234" and a seven-character value throws.
    if (valor.size() > largura)
        throw ProdutoRecusado(QStringLiteral("%1 \"%2\" não cabe em %3 posições").arg(campo, valor).arg(largura));
    return valor.rightJustified(largura, u'0');
}

// A minus sign would end up behind the zeros, as in "00-5", so negative values are refused before
// padding.
QString inteiro(qint64 v, int largura, const QString& campo) {
    if (v < 0)
        throw ProdutoRecusado(QStringLiteral("%1 negativo").arg(campo));
    return zeros(QString::number(v), largura, campo);
}

// "###0.0" without its decimal comma: 3.5 is 35.
QString decimos(double v, int largura, const QString& campo) {
    if (v < 0)
        throw ProdutoRecusado(QStringLiteral("%1 negativo").arg(campo));
    // Formatting with one decimal first keeps the scale fixed: 3 becomes "3.0" and then "30", and
    // 12.34 becomes "123", or "00123" in five positions. QString::number writes a point whatever
    // the system's language, so removing the point is enough.
    return zeros(QString::number(v, 'f', 1).remove(u'.'), largura, campo);
}

// The price in force today, in cents without a separator: 12.90 in seven positions is "0001290".
// Six positions hold up to 9999.99, seven up to 99999.99.
QString preco(const ProdutoBalanca& p, const OpcoesBalanca& o, int largura) {
    const core::Moeda v = precoEmVigor(p.PRECOVENDA, p.PRECO_PROMOCAO, p.DATA_PROMOCAO, p.FIM_PROMOCAO, o.hoje);
    if (v < core::Moeda())
        throw ProdutoRecusado(QStringLiteral("Preço negativo"));
    return zeros(QString::number(v.centavos()), largura, QStringLiteral("Preço"));
}

// Matches these three spellings exactly. Another unit, or the option switched off, gives the other
// mark in the line.
bool porUnidade(const ProdutoBalanca& p, const OpcoesBalanca& o) {
    return o.diferenciarUnidade &&
           (p.UNIDADE == QLatin1String("UN") || p.UNIDADE == QLatin1String("Un") || p.UNIDADE == QLatin1String("un"));
}

// A blank validity becomes "000", and "5" becomes "005".
QString validade(const ProdutoBalanca& p) { return zeros(p.VALIDADE.trimmed(), 3, QStringLiteral("Validade")); }

QString codigoFilizola(const ProdutoBalanca& p) { return zeros(p.CODBARRA, 6, QStringLiteral("Código")); }

// PRODUTOS.dbf as the export makes it when the folder has none; an existing
// table keeps the structure the Urano program gave it.
QList<platform::CampoDbf> camposUrano(const QString& arquivo) {
    // These seven names are what the export fills. An existing table is reused only if it has them
    // all; its own field order, widths and extra fields then carry over to the new file.
    const QStringList nomes{QStringLiteral("codigo"),    QStringLiteral("nome"), QStringLiteral("preco"),
                            QStringLiteral("validade1"), QStringLiteral("tipo"), QStringLiteral("validade2"),
                            QStringLiteral("receita")};
    if (QFileInfo::exists(arquivo)) {
        // A table that can't be read is treated like a missing one, so the default structure below
        // is used.
        try {
            const platform::TabelaDbf existente(arquivo);
            bool completa = true;
            for (const QString& n : nomes)
                completa = completa && existente.indiceCampo(n) >= 0;
            if (completa)
                return existente.campos();
        } catch (const platform::ErroDbf&) {
        }
    }
    auto campo = [](const char* nome, char tipo, int tamanho, int decimais = 0) {
        platform::CampoDbf c;
        c.nome = QString::fromLatin1(nome);
        c.tipo = tipo;
        c.tamanho = tamanho;
        c.decimais = decimais;
        return c;
    };
    // PRECO takes ten characters including the point and two decimals, so 9999999.99 is the
    // largest price that fits.
    return {campo("CODIGO", 'C', 13), campo("NOME", 'C', 50),    campo("PRECO", 'N', 10, 2),
            campo("VALIDADE1", 'C', 3), campo("TIPO", 'C', 1), campo("VALIDADE2", 'C', 1),
            campo("RECEITA", 'C', 6)};
}

// One value of the Urano row for its field: texts as Windows-1252 bytes (a
// name is cut, a code or validity that does not fit refuses the product),
// numbers as numbers.
QVariant valorUrano(const platform::CampoDbf& c, const QString& nome, const ProdutoBalanca& p,
                    const OpcoesBalanca& o) {
    // An existing table may write its field names in either case, so they are compared in lower
    // case.
    const QString n = nome.toLower();
    if (n == QLatin1String("preco")) {
        const core::Moeda v = precoEmVigor(p.PRECOVENDA, p.PRECO_PROMOCAO, p.DATA_PROMOCAO, p.FIM_PROMOCAO, o.hoje);
        // The width is checked on the number as written with the field's decimals, point included.
        // A price field that isn't numeric refuses the product too.
        if (c.tipo != 'N' || QByteArray::number(v.toDouble(), 'f', c.decimais).size() > c.tamanho)
            throw ProdutoRecusado(QStringLiteral("Preço %1 não cabe no campo preco").arg(v.texto(2, u',')));
        return v.toDouble();
    }
    QString t;
    // Only the name may be shortened. A shortened code would identify another product, so the
    // other texts are checked against the width instead.
    bool cortar = false;
    if (n == QLatin1String("codigo"))
        t = p.CODBARRA;
    else if (n == QLatin1String("nome"))
        t = p.PRODUTO, cortar = true;
    else if (n == QLatin1String("validade1"))
        t = p.VALIDADE.trimmed();
    else if (n == QLatin1String("tipo") || n == QLatin1String("receita"))
        t = QStringLiteral("0");
    else if (n == QLatin1String("validade2"))
        t = QStringLiteral("D");
    else
        return {};
    // An existing table may hold the code or validity as a number. The text must then convert and
    // fit, and its leading zeros go: "00123" is stored as 123. An empty text becomes null, not
    // zero.
    if (c.tipo == 'N') {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!t.isEmpty() && (!ok || QByteArray::number(d, 'f', c.decimais).size() > c.tamanho))
            throw ProdutoRecusado(QStringLiteral("%1 \"%2\" não cabe no campo").arg(nome, t));
        return t.isEmpty() ? QVariant() : QVariant(d);
    }
    if (!cortar && t.size() > c.tamanho)
        throw ProdutoRecusado(QStringLiteral("%1 \"%2\" não cabe em %3 posições").arg(nome, t).arg(c.tamanho));
    // Windows-1252 uses one byte per character, so cutting by characters before the conversion
    // keeps to the field's width in bytes.
    return core::paraWindows1252(t.left(c.tamanho));
}

// The files of one run, written beside their targets and put in place together.
class ArquivosBalanca {
public:
    void adicionar(const QString& caminho) { arquivos_.push_back({caminho, {}}); }
    // The index is the order of the adicionar calls and isn't checked. Add all files before
    // keeping a reference: another adicionar can move the vector's elements.
    QByteArray& conteudo(int i) { return arquivos_[static_cast<size_t>(i)].conteudo; }
    // Works in two passes. The first writes the contents to temporary files, and a failure there
    // throws and discards them, leaving the targets as they were.
    void gravar() {
        std::vector<std::unique_ptr<QSaveFile>> abertos;
        for (const Arquivo& a : arquivos_) {
            auto f = std::make_unique<QSaveFile>(a.caminho);
            if (!f->open(QIODevice::WriteOnly) || f->write(a.conteudo) != a.conteudo.size())
                throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + a.caminho +
                                 QStringLiteral(": ") + f->errorString());
            abertos.push_back(std::move(f));
        }
        // Reached only when the contents of all files have been written, so a full disk normally
        // shows up before the first target is replaced.
        for (auto& f : abertos)
            if (!f->commit())
                throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo ") + f->fileName() +
                                 QStringLiteral(": ") + f->errorString());
    }

private:
    struct Arquivo {
        QString caminho;
        QByteArray conteudo;
    };
    std::vector<Arquivo> arquivos_;
};

void linha(QByteArray& destino, const QByteArray& l) {
    destino += l;
    destino += "\r\n";
}

}  // namespace

// Ignores case and surrounding blanks; another name gives nullopt, leaving the caller to decide
// what to do about it.
std::optional<ModeloBalanca> modeloBalanca(const QString& nome) {
    const QString n = nome.trimmed().toUpper();
    if (n == QLatin1String("FILIZOLA"))
        return ModeloBalanca::Filizola;
    if (n == QLatin1String("TOLEDO"))
        return ModeloBalanca::Toledo;
    if (n == QLatin1String("URANO"))
        return ModeloBalanca::Urano;
    return std::nullopt;
}

core::Moeda precoEmVigor(const core::Moeda& precoVenda, const core::Moeda& precoPromocao, const QDate& inicio,
                         const QDate& fim, const QDate& hoje) {
    // Both end days count. With 8.00 from the 1st to the 5th on a product of 10.00, the 5th still
    // gives 8.00 and the 6th gives 10.00. A zero promotion price or a missing date leaves the
    // normal price.
    const bool emPromocao = precoPromocao != core::Moeda() && inicio.isValid() && fim.isValid() && inicio <= hoje &&
                            fim >= hoje;
    return emPromocao ? precoPromocao : precoVenda;
}

// Accepts codes of one to five characters. The export passes over the others without counting them
// as exported or refused.
bool entraFilizola(const ProdutoBalanca& p) { return !p.CODBARRA.isEmpty() && p.CODBARRA.size() < 6; }

// 39 characters: code 6, unit mark 1, name 22, price 7, validity 3. A change to one width moves
// the fields after it.
QByteArray linhaCadtxt(const ProdutoBalanca& p, const OpcoesBalanca& o) {
    return core::paraWindows1252(codigoFilizola(p) + (porUnidade(p, o) ? u'U' : u'P') + texto(p.PRODUTO, 22) +
                                 preco(p, o, 7) + validade(p));
}

// 25 characters: sector 12, code 6 and seven fixed zeros.
QByteArray linhaSetortxt(const ProdutoBalanca& p) {
    return core::paraWindows1252(kSetor + codigoFilizola(p) + QStringLiteral("0000000"));
}

// 225 characters: sector 12, product code 6, recipe code 6, text cut or filled to 200, and the
// closing @.
QByteArray linhaRecAss(const ProdutoBalanca& p) {
    return core::paraWindows1252(kSetor + codigoFilizola(p) + zeros(p.CODRECEITA, 6, QStringLiteral("Receita")) +
                                 texto(p.receita, 200) + u'@');
}

QByteArray linhaNutri(const ProdutoBalanca& p) {
    // A product without nutrition data would give a line of zeros here; the export avoids that by
    // calling this only when there is data.
    const NutricaoBalanca n = p.nutricao.value_or(NutricaoBalanca{});
    // The line has 131 characters: code 6, portion 35, then ten pairs of a five-position amount
    // and a four-position VD.
    QString l = codigoFilizola(p) + texto(n.PORCAO, 35);
    l += inteiro(n.VALOR_CALORICO, 5, QStringLiteral("Valor calórico"));
    // This VD is kept as text, unlike the others, so it is trimmed and padded directly; a blank
    // one becomes "0000".
    l += zeros(n.VALOR_CALORICO_VD.trimmed(), 4, QStringLiteral("Valor calórico VD"));
    l += inteiro(n.CARBOIDRATOS, 5, QStringLiteral("Carboidratos"));
    l += inteiro(n.CARBOIDRATOS_VD, 4, QStringLiteral("Carboidratos VD"));
    l += inteiro(n.PROTEINAS, 5, QStringLiteral("Proteínas"));
    l += inteiro(n.PROTEINAS_VD, 4, QStringLiteral("Proteínas VD"));
    // Fats, calcium and iron carry one implied decimal, so 3.5 is written "00035"; the other
    // amounts are whole numbers, where 35 gives the same digits.
    l += decimos(n.GORDURASTOTAIS, 5, QStringLiteral("Gorduras totais"));
    l += inteiro(n.GORDURASTOTAIS_VD, 4, QStringLiteral("Gorduras totais VD"));
    l += decimos(n.GORDURASSATURADAS, 5, QStringLiteral("Gorduras saturadas"));
    l += inteiro(n.GORDURASSATURADAS_VD, 4, QStringLiteral("Gorduras saturadas VD"));
    l += inteiro(n.COLESTEROL, 5, QStringLiteral("Colesterol"));
    l += inteiro(n.COLESTEROL_VD, 4, QStringLiteral("Colesterol VD"));
    l += inteiro(n.FIBRA, 5, QStringLiteral("Fibra"));
    l += inteiro(n.FIBRA_VD, 4, QStringLiteral("Fibra VD"));
    l += decimos(n.CALCIO, 5, QStringLiteral("Cálcio"));
    l += inteiro(n.CALCIO_VD, 4, QStringLiteral("Cálcio VD"));
    l += decimos(n.FERRO, 5, QStringLiteral("Ferro"));
    l += inteiro(n.FERRO_VD, 4, QStringLiteral("Ferro VD"));
    l += inteiro(n.SODIO, 5, QStringLiteral("Sódio"));
    l += inteiro(n.SODIO_VD, 4, QStringLiteral("Sódio VD"));
    return core::paraWindows1252(l);
}

QByteArray linhaToledo(const ProdutoBalanca& p, const OpcoesBalanca& o) {
    // The recipe text goes out only with a recipe code; otherwise the field is filled with blanks
    // to keep the line's length.
    const QString receita = p.CODRECEITA.trimmed().isEmpty() ? QString() : p.receita;
    // The fixed part takes 70 characters: prefix 4, unit mark 1, code 6, price 6, validity 3, name
    // 50. With the recipe the line has 320 for mgv5 and 244 without it.
    return core::paraWindows1252(QStringLiteral("0100") + (porUnidade(p, o) ? u'1' : u'0') +
                                 zeros(p.CODBARRA, 6, QStringLiteral("Código")) + preco(p, o, 6) + validade(p) +
                                 texto(p.PRODUTO, 50) + texto(receita, o.mgv5 ? 250 : 174));
}

// Reads the nutrition table once into a hash and then attaches its rows while reading the
// products, so there is no extra query per product.
QList<ProdutoBalanca> lerProdutosBalanca(db::Conexao& conexao) {
    QHash<QString, NutricaoBalanca> nutricao;
    {
        db::Consulta q(conexao, QStringLiteral(
                                    "select CODPRODUTO, PORCAO, VALOR_CALORICO, VALOR_CALORICO_VD, CARBOIDRATOS, "
                                    "CARBOIDRATOS_VD, PROTEINAS, PROTEINAS_VD, GORDURASTOTAIS, GORDURASTOTAIS_VD, "
                                    "GORDURASSATURADAS, GORDURASSATURADAS_VD, COLESTEROL, COLESTEROL_VD, FIBRA, "
                                    "FIBRA_VD, CALCIO, CALCIO_VD, FERRO, FERRO_VD, SODIO, SODIO_VD "
                                    "from c000028 order by CODIGO"));
        while (q.proxima()) {
            const QString produto = q.texto(QStringLiteral("CODPRODUTO"));
            // The query is ordered by CODIGO, so the row kept is the one with the lowest CODIGO.
            if (nutricao.contains(produto))
                continue;  // the first row is the product's
            NutricaoBalanca n;
            n.PORCAO = q.texto(QStringLiteral("PORCAO"));
            n.VALOR_CALORICO_VD = q.texto(QStringLiteral("VALOR_CALORICO_VD"));
            n.VALOR_CALORICO = q.inteiro(QStringLiteral("VALOR_CALORICO"));
            n.CARBOIDRATOS = q.inteiro(QStringLiteral("CARBOIDRATOS"));
            n.CARBOIDRATOS_VD = q.inteiro(QStringLiteral("CARBOIDRATOS_VD"));
            n.PROTEINAS = q.inteiro(QStringLiteral("PROTEINAS"));
            n.PROTEINAS_VD = q.inteiro(QStringLiteral("PROTEINAS_VD"));
            n.GORDURASTOTAIS = q.real(QStringLiteral("GORDURASTOTAIS"));
            n.GORDURASTOTAIS_VD = q.inteiro(QStringLiteral("GORDURASTOTAIS_VD"));
            n.GORDURASSATURADAS = q.real(QStringLiteral("GORDURASSATURADAS"));
            n.GORDURASSATURADAS_VD = q.inteiro(QStringLiteral("GORDURASSATURADAS_VD"));
            n.COLESTEROL = q.inteiro(QStringLiteral("COLESTEROL"));
            n.COLESTEROL_VD = q.inteiro(QStringLiteral("COLESTEROL_VD"));
            n.FIBRA = q.inteiro(QStringLiteral("FIBRA"));
            n.FIBRA_VD = q.inteiro(QStringLiteral("FIBRA_VD"));
            n.CALCIO = q.real(QStringLiteral("CALCIO"));
            n.CALCIO_VD = q.inteiro(QStringLiteral("CALCIO_VD"));
            n.FERRO = q.real(QStringLiteral("FERRO"));
            n.FERRO_VD = q.inteiro(QStringLiteral("FERRO_VD"));
            n.SODIO = q.inteiro(QStringLiteral("SODIO"));
            n.SODIO_VD = q.inteiro(QStringLiteral("SODIO_VD"));
            nutricao.insert(produto, n);
        }
    }
    QList<ProdutoBalanca> produtos;
    // A null SITUACAO or USA_BALANCA fails the comparison and leaves the product out. The left
    // join keeps products without a recipe.
    db::Consulta q(conexao, QStringLiteral("select p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.VALIDADE, "
                                           "p.PRECOVENDA, p.PRECO_PROMOCAO, p.DATA_PROMOCAO, p.FIM_PROMOCAO, "
                                           "p.CODRECEITA, r.RECEITA from c000025 p "
                                           "left join c000024 r on r.CODIGO = p.CODRECEITA "
                                           "where p.SITUACAO = 0 and p.USA_BALANCA = 1 order by p.CODIGO"));
    while (q.proxima()) {
        ProdutoBalanca p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        // Trimmed because the length decides later whether the code fits its field and whether
        // entraFilizola accepts it.
        p.CODBARRA = q.texto(QStringLiteral("CODBARRA")).trimmed();
        p.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        p.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        p.VALIDADE = q.texto(QStringLiteral("VALIDADE"));
        p.PRECOVENDA = q.moeda(QStringLiteral("PRECOVENDA"));
        p.PRECO_PROMOCAO = q.moeda(QStringLiteral("PRECO_PROMOCAO"));
        p.DATA_PROMOCAO = q.data(QStringLiteral("DATA_PROMOCAO"));
        p.FIM_PROMOCAO = q.data(QStringLiteral("FIM_PROMOCAO"));
        // Trimmed so that a code of blanks counts as no recipe in the export's isEmpty tests.
        p.CODRECEITA = q.texto(QStringLiteral("CODRECEITA")).trimmed();
        p.receita = q.texto(QStringLiteral("RECEITA"));
        // Without a row in the hash nutricao stays unset, which the export takes as no line in
        // nutri.txt.
        if (nutricao.contains(p.CODIGO))
            p.nutricao = nutricao.value(p.CODIGO);
        produtos << p;
    }
    return produtos;
}

// Builds the contents in memory and writes them after the last product. A product that doesn't fit
// is reported in recusados and the log while the run goes on; a folder or file that can't be
// written throws core::Erro. With nothing exported the files are still written, without product
// lines.
ResultadoBalanca exportarBalanca(db::Conexao& conexao, const QString& pasta, const OpcoesBalanca& opcoes,
                                 const std::function<void(int, int)>& progresso) {
    const QList<ProdutoBalanca> produtos = lerProdutosBalanca(conexao);
    if (pasta.trimmed().isEmpty() || !QDir().mkpath(pasta))
        throw core::Erro(QStringLiteral("Não foi possível criar a pasta da balança: ") + pasta +
                         QStringLiteral("\nVerifique o caminho nas configurações."));
    const QDir dir(pasta);
    ResultadoBalanca r;
    auto recusar = [&](const ProdutoBalanca& p, const ProdutoRecusado& e) {
        const QString l = QStringLiteral("%1 - %2: %3").arg(p.CODIGO, p.PRODUTO, e.motivo());
        r.recusados << l;
        r.log << QStringLiteral("Recusado ") + l;
    };
    const int total = static_cast<int>(produtos.size());
    ArquivosBalanca arquivos;
    switch (opcoes.modelo) {
    case ModeloBalanca::Filizola: {
        // The order fixes the indexes used below: 0 cadtxt, 1 setortxt, 2 rec_ass, 3 nutri. The
        // four files are written even when one has no lines, so old contents don't survive.
        for (const char* nome : {"cadtxt.txt", "setortxt.txt", "rec_ass.txt", "nutri.txt"})
            arquivos.adicionar(dir.filePath(QString::fromLatin1(nome)));
        for (int i = 0; i < total; ++i) {
            const ProdutoBalanca& p = produtos[i];
            if (entraFilizola(p)) {
                try {
                    // the whole product's lines first: a refusal writes none of them
                    const QByteArray cad = linhaCadtxt(p, opcoes), setor = linhaSetortxt(p);
                    // Built only when the product has a recipe, and nutri likewise, so data that
                    // won't be written can't cause a refusal.
                    const QByteArray rec = p.CODRECEITA.isEmpty() ? QByteArray() : linhaRecAss(p);
                    const QByteArray nutri = p.nutricao ? linhaNutri(p) : QByteArray();
                    linha(arquivos.conteudo(0), cad);
                    linha(arquivos.conteudo(1), setor);
                    if (!p.CODRECEITA.isEmpty())
                        linha(arquivos.conteudo(2), rec);
                    if (p.nutricao)
                        linha(arquivos.conteudo(3), nutri);
                    r.log << p.PRODUTO;
                    ++r.exportados;
                } catch (const ProdutoRecusado& e) {
                    recusar(p, e);
                }
            }
            // Skipped and refused products advance the progress too, so it ends at total.
            if (progresso)
                progresso(i + 1, total);
        }
        arquivos.gravar();
        break;
    }
    case ModeloBalanca::Toledo: {
        arquivos.adicionar(dir.filePath(QStringLiteral("TXITENS.TXT")));
        for (int i = 0; i < total; ++i) {
            const ProdutoBalanca& p = produtos[i];
            try {
                linha(arquivos.conteudo(0), linhaToledo(p, opcoes));
                r.log << p.PRODUTO;
                ++r.exportados;
            } catch (const ProdutoRecusado& e) {
                recusar(p, e);
            }
            if (progresso)
                progresso(i + 1, total);
        }
        arquivos.gravar();
        break;
    }
    case ModeloBalanca::Urano: {
        const QString arquivo = dir.filePath(QStringLiteral("PRODUTOS.dbf"));
        // The structure is read before the loop, because the values depend on each field's type
        // and width and the same file is rewritten at the end.
        const QList<platform::CampoDbf> campos = camposUrano(arquivo);
        QList<QVariantList> registros;
        for (int i = 0; i < total; ++i) {
            const ProdutoBalanca& p = produtos[i];
            try {
                // The record joins registros only once it is complete, so a refusal halfway leaves
                // no partial row.
                QVariantList registro;
                for (const platform::CampoDbf& c : campos)
                    registro << valorUrano(c, c.nome, p, opcoes);
                registros << registro;
                r.log << p.PRODUTO;
                ++r.exportados;
            } catch (const ProdutoRecusado& e) {
                recusar(p, e);
            }
            if (progresso)
                progresso(i + 1, total);
        }
        // Turned into core::Erro, the type the other file failures here use, so the caller has one
        // kind to handle.
        try {
            platform::gravarDbf(arquivo, campos, registros, opcoes.hoje);
        } catch (const platform::ErroDbf& e) {
            throw core::Erro(e.texto());
        }
        break;
    }
    }
    return r;
}

ConfiguracaoBalanca lerConfiguracaoBalanca(db::Conexao& conexao) {
    ConfiguracaoBalanca c;
    db::Consulta q(conexao,
                   QStringLiteral("select first 1 BALANCA_MODELO, BALANCA_CAMINHO, BALANCA_PROGRAMA from c000001"));
    // Without a settings row the fields keep their defaults.
    if (q.proxima()) {
        c.BALANCA_MODELO = q.texto(QStringLiteral("BALANCA_MODELO")).trimmed();
        c.BALANCA_CAMINHO = q.texto(QStringLiteral("BALANCA_CAMINHO")).trimmed();
        c.BALANCA_PROGRAMA = q.texto(QStringLiteral("BALANCA_PROGRAMA")).trimmed();
    }
    return c;
}

void iniciarProgramaBalanca(const QString& programa) {
    // the path comes from the shared settings row: it is started as a program
    // file of its own, never handed to a shell or to the desktop's opener
    const QFileInfo f(programa);
    if (programa.trimmed().isEmpty() || !f.isFile() || !f.isExecutable())
        throw core::Erro(QStringLiteral("O programa da balança não foi encontrado: ") + programa +
                         QStringLiteral("\nVerifique o caminho nas configurações."));
    // A relative path is resolved against the current folder here. Failure to start is reported
    // apart from a missing file, so the user knows which one to look into.
    if (!core::ExecutePrograma(f.absoluteFilePath()))
        throw core::Erro(QStringLiteral("Não foi possível iniciar o programa da balança: ") + programa);
}

}  // namespace produtos_troca
