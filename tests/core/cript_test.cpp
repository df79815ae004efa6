/*
 * Checks the reversible scrambling of stored texts and the hashing of passwords. The scrambling
 * rests on state shared by the whole process, a key and the path of its file, so the fixture sets
 * a path of its own for each test, and the test then supplies a key or leaves it out on purpose.
 * Round trips show that texts survive, while fixed stored values pin the format so that texts
 * already written stay readable. The hash tests need no fixture, because the stored value itself
 * carries what verification needs.
 */
#include "core/cript.h"
#include "core/erro.h"
#include "core/senha_hash.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// 67 letters, 26 digits and one blank, as installation keys are made.
const QString kChave = QStringLiteral(
    "QWERTYUIOPASDFGHJKLZXCVBNMQWER12345678901234567890123456 TYUIOPASDFGHJKLZXCVBNMQWERTYUIOPASDFG");

class Cript : public ::testing::Test {
protected:
    // A new fixture object, and so a new folder, is made for each test; the folder goes when the
    // object is destroyed, after TearDown.
    QTemporaryDir dir;
    QString arquivo;
    void SetUp() override {
        // The "ini" subfolder is not created here, so writing the key file has to create it as
        // well.
        arquivo = dir.path() + QStringLiteral("/ini/cript.chave");
        core::definirArquivoChaveCript(arquivo);
    }
    // The path is process-wide and would outlive the folder, so it is reset before the folder is
    // deleted.
    void TearDown() override { core::definirArquivoChaveCript(QString()); }
    QString C(const QString& s) { return core::Cript(QStringLiteral("C"), s); }
    QString D(const QString& s) { return core::Cript(QStringLiteral("D"), s); }
};

TEST_F(Cript, EmbaralhaEDesembaralha) {
    core::definirChaveCript(kChave);
    const QString c = C(QStringLiteral("123"));
    // One byte more is stored than the text has characters, two hex digits each: "123" gives (3 +
    // 1) * 2 = 8 digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(c).hasMatch()) << c.toStdString();
    EXPECT_EQ(D(c), QStringLiteral("123"));

    QString todos;
    for (char16_t ch = 1; ch <= 255; ++ch)
        todos.append(QChar(ch));
    EXPECT_EQ(D(C(todos)), todos);  // longer than the key: positions start again at 1
    EXPECT_EQ(D(C(QStringLiteral("a\u00FFb"))), QStringLiteral("a\u00FFb"));
}

TEST_F(Cript, TodoTextoGuardadoVoltaIgual) {
    // modulo 255, a "ÿ" meeting a byte 255 would read back as a NUL
    core::definirChaveCript(kChave);
    const QString texto(40, QChar(0xFF));
    // The same text can scramble differently each time, so one good round trip would prove little.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(D(C(texto)), texto);
    EXPECT_THROW(C(QStringLiteral("1\u20AC")), core::Erro);  // beyond one byte: refused, not garbled
}

TEST_F(Cript, DuasVezesDaoTextosDiferentes) {
    core::definirChaveCript(kChave);
    const QString primeiro = C(QStringLiteral("senha"));
    bool diferente = false;
    // Two results may coincide by chance, hence up to 20 tries, ending at the first difference.
    for (int i = 0; i < 20 && !diferente; ++i)
        diferente = C(QStringLiteral("senha")) != primeiro;
    EXPECT_TRUE(diferente);
}

TEST_F(Cript, TextosGuardadosComAChaveVoltamIguais) {
    core::definirChaveCript(kChave);
    EXPECT_EQ(D(QStringLiteral("F0152DDE15223B39221A4A85")), QStringLiteral("Senha@123\u00FFz"));
    EXPECT_EQ(D(QStringLiteral("FEB7")), QStringLiteral("ç"));
    // The 96 characters exceed the 94 of the key by two, so this 97-byte value also pins how the
    // key wraps around.
    EXPECT_EQ(D(QStringLiteral("42F20321D0669E55FF2EDF0032D77FA741E8012ED56F93A246E90636C0679ACA"
                               "1E4C99CF075FF863F467FA6FE473E273EC77E87BEE63F067FE40F50E3AD27B8C"
                               "AC5DFA1A3CD57D95BA46FF22D57598B447FF24D76D97AD46E81A3AC86E89AD5E"
                               "EF")),
              QString(95, QLatin1Char('a')) + QLatin1Char('Z'));
    EXPECT_EQ(D(QStringLiteral("feb7")), QStringLiteral("ç"));
    EXPECT_EQ(D(QStringLiteral("FEB7A")), QStringLiteral("ç"));  // a lone last digit is ignored
}

TEST_F(Cript, ModosDesconhecidosEVazios) {
    core::definirChaveCript(kChave);
    EXPECT_EQ(core::Cript(QStringLiteral("c"), QStringLiteral("123")), QString());
    EXPECT_EQ(core::Cript(QStringLiteral("X"), QStringLiteral("123")), QString());
    EXPECT_EQ(C(QString()), QString());
    EXPECT_EQ(D(QString()), QString());
}

TEST_F(Cript, TextoInvalidoFalhaComErroDeConversao) {
    core::definirChaveCript(kChave);
    // "1" and "12" lack a second pair; the others hold a letter outside A-F, a blank or a sign,
    // none of which may pass as a number.
    for (const char* t : {"1", "12", "ZZ12", "12G4", "12 4", "-1-1"})
        EXPECT_THROW(D(QString::fromLatin1(t)), core::ErroConversao) << t;
    EXPECT_NO_THROW(D(QStringLiteral("ABC")));  // the pair at the third character may be one digit
}

TEST_F(Cript, ChaveGeradaSoPelaInstalacaoQuandoNenhumaFoiDada) {
    // a workstation without the key scrambles nothing: a key of its own would
    // write passwords the other workstations cannot read
    EXPECT_THROW(D(QStringLiteral("FEB7")), core::Erro);
    // Caught by hand because the message matters too: it must name the key file that was looked
    // for.
    try {
        C(QStringLiteral("abc"));
        ADD_FAILURE() << "scrambled without a key";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("ini/cript.chave"))) << e.texto().toStdString();
    }
    // The failed calls above must not have created a key as a side effect.
    EXPECT_FALSE(QFile::exists(arquivo));
    core::garantirChaveCript();
    const QString c = C(QStringLiteral("abc"));
    ASSERT_TRUE(QFile::exists(arquivo));
    const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(arquivo) & outros);  // mode 0600
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One character follows the key in the file and is cut off before counting.
    const QString chave = QString::fromLatin1(f.readAll()).chopped(1);
    EXPECT_EQ(chave.size(), 94);
    // 67 + 26 + 1 = 94, so the three counts together leave no room for other characters.
    EXPECT_EQ(chave.count(QRegularExpression(QStringLiteral("[A-Z]"))), 67);
    EXPECT_EQ(chave.count(QRegularExpression(QStringLiteral("[0-9]"))), 26);
    EXPECT_EQ(chave.count(QLatin1Char(' ')), 1);
    EXPECT_EQ(D(c), QStringLiteral("abc"));

    core::garantirChaveCript();  // an existing key stays
    EXPECT_EQ(D(c), QStringLiteral("abc"));
    core::definirChaveCript(kChave);  // a given key replaces it
    EXPECT_EQ(D(QStringLiteral("FEB7")), QStringLiteral("ç"));
    EXPECT_THROW(core::definirChaveCript(kChave.left(93)), core::Erro);
}

TEST(SenhaHash, VerificaSoASenhaCerta) {
    const QString h = core::gerarHashSenha(QStringLiteral("segredo"));
    EXPECT_LE(h.size(), 100);
    // 600000 is the count used when the caller gives none; the next test passes 1000, which makes
    // its hashes cheap.
    EXPECT_TRUE(h.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_TRUE(core::verificarHashSenha(QStringLiteral("segredo"), h));
    EXPECT_FALSE(core::verificarHashSenha(QStringLiteral("Segredo"), h));
    EXPECT_FALSE(core::verificarHashSenha(QString(), h));
    EXPECT_TRUE(core::ehHashSenha(h));
}

TEST(SenhaHash, SalNovoACadaVezEFormasEstranhasRecusadas) {
    const QString a = core::gerarHashSenha(QStringLiteral("1234"), 1000);
    const QString b = core::gerarHashSenha(QStringLiteral("1234"), 1000);
    EXPECT_NE(a, b);
    EXPECT_TRUE(core::verificarHashSenha(QStringLiteral("1234"), b));
    // Refused here are an empty value, a scrambled text, a count that is no number, a count of
    // zero and a hash cut short by four characters.
    for (const QString& v : {QString(), QStringLiteral("FEB7"), QStringLiteral("pbkdf2-sha256$x$AAAA$AAAA"),
                             QString(a).replace(QStringLiteral("$1000$"), QStringLiteral("$0$")),
                             a.left(a.size() - 4)}) {
        EXPECT_FALSE(core::ehHashSenha(v)) << v.toStdString();
        EXPECT_FALSE(core::verificarHashSenha(QStringLiteral("1234"), v)) << v.toStdString();
    }
    // a stored count above the bound is refused before any work is done
    const QString enorme = QString(a).replace(QStringLiteral("$1000$"), QStringLiteral("$2000000000$"));
    EXPECT_FALSE(core::ehHashSenha(enorme));
    EXPECT_FALSE(core::verificarHashSenha(QStringLiteral("1234"), enorme));
    // the iteration count is part of the stored value: changing it changes the result
    EXPECT_FALSE(core::verificarHashSenha(QStringLiteral("1234"), QString(a).replace(QStringLiteral("$1000$"),
                                                                                      QStringLiteral("$1001$"))));
}

}  // namespace
