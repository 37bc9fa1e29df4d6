-- Core tables of the working database template.
--
-- These are the tables that the schema upgrade expects to find and never creates. Each
-- table holds the columns it has at schema version 0, where the upgrade starts:
--   * every column that the program reads or writes in it,
--   * minus every column that an upgrade step adds later (those steps must find them
--     missing, or their initial values would never be written),
--   * plus the columns that upgrade steps change the type of, rename or drop without ever
--     adding them, in a type that the step can widen (Firebird refuses to narrow a text
--     or to turn a number into a text of a smaller width).
-- Hence the document tables of pro-forma, export and legacy advance invoices still carry
-- their old number columns NR_F_PROFORMA, NR_F_EXPO and NR_F_ZAL, which a step renames
-- to NR_FAKTURY, and several texts are narrower than in the finished schema.
--
-- No keys, constraints or defaults: the upgrade drops every constraint of a database
-- below version 153 and adds the primary keys itself. The database's character set
-- (WIN1250, collation PXW_PLK) applies to every text column.
--
-- Statements end with ";" at the end of a line; "--" starts a comment line.

-- Sales invoices, bills, receipts and EU invoices. Columns: the common document header
-- (number, parties, dates, payment, totals, currency, remarks), the document kind and
-- the payment state read by the document lists, the sales statements and registers;
-- SALDO and BSALDO are old columns that an upgrade step drops.
CREATE TABLE FAKTURY (
    NR_FAKTURY VARCHAR(25),
    ID_SPRZEDAWCY VARCHAR(100),
    ID_KONTRAHENTA VARCHAR(100),
    NETTO NUMERIC(18,4),
    WARTOSCVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    DATA_WYST DATE,
    DATA_PL DATE,
    DATA_SP DATE,
    TERMIN_PL VARCHAR(20),
    FORMA_PL VARCHAR(20),
    ZAMOWIENIE VARCHAR(100),
    MIES_SP INTEGER,
    ZAPLACONA SMALLINT,
    WPLACONO NUMERIC(18,4),
    POZOSTALO NUMERIC(18,4),
    MIEJSCE_WYST VARCHAR(30),
    WALUTA VARCHAR(10),
    KURS NUMERIC(18,4),
    UWAGI VARCHAR(200),
    RODZAJ INTEGER,
    SALDO NUMERIC(18,4),
    BSALDO SMALLINT
);

-- Legacy advance invoices (type 6). Columns: the common header, the chain columns read
-- by the advance invoice record (previous number NR_POD, kind RODZAJ), the amount paid
-- read by the advance registers; UWAGI_OBRAZ is an old picture column that a step drops.
CREATE TABLE FAKTURY_ZAL (
    NR_F_ZAL VARCHAR(25),
    NR_POD VARCHAR(25),
    ID_SPRZEDAWCY VARCHAR(100),
    ID_KONTRAHENTA VARCHAR(100),
    NETTO NUMERIC(18,4),
    WARTOSCVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    DATA_WYST DATE,
    DATA_PL DATE,
    DATA_SP DATE,
    TERMIN_PL VARCHAR(20),
    FORMA_PL VARCHAR(20),
    ZAMOWIENIE VARCHAR(100),
    MIES_SP INTEGER,
    ZAPLACONA SMALLINT,
    WPLACONO NUMERIC(18,4),
    POZOSTALO NUMERIC(18,4),
    MIEJSCE_WYST VARCHAR(30),
    WALUTA VARCHAR(10),
    KURS NUMERIC(18,4),
    RODZAJ INTEGER,
    UWAGI_OBRAZ BLOB SUB_TYPE 0
);

-- Pro-forma invoices, of the invoice kinds and of export invoices. Columns: the common
-- header and the document kind; the split-payment flag and the KSeF number and hash,
-- which the invoice record writes and reads on any table of its kind.
CREATE TABLE FAKTURY_PROFORMA (
    NR_F_PROFORMA VARCHAR(25),
    ID_SPRZEDAWCY VARCHAR(100),
    ID_KONTRAHENTA VARCHAR(100),
    NETTO NUMERIC(18,4),
    WARTOSCVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    DATA_WYST DATE,
    DATA_PL DATE,
    DATA_SP DATE,
    TERMIN_PL VARCHAR(20),
    FORMA_PL VARCHAR(20),
    ZAMOWIENIE VARCHAR(100),
    MIES_SP INTEGER,
    ZAPLACONA SMALLINT,
    WPLACONO NUMERIC(18,4),
    POZOSTALO NUMERIC(18,4),
    MIEJSCE_WYST VARCHAR(30),
    WALUTA VARCHAR(10),
    KURS NUMERIC(18,4),
    UWAGI VARCHAR(200),
    RODZAJ INTEGER,
    SPLIT_PAYMENT SMALLINT,
    NUMER_KSEF VARCHAR(50),
    KSEF_INVOICE_HASH VARCHAR(50)
);

-- Export invoices. Columns: the parts of the common header that the export invoice
-- record keeps (number, parties with the recipient, dates, totals, currency code, place
-- of issue), its weight and terms, read by the export register and the export printout.
CREATE TABLE FAKTURY_EXPO (
    NR_F_EXPO VARCHAR(25),
    ID_SPRZEDAWCY VARCHAR(100),
    ID_KONTRAHENTA VARCHAR(100),
    ID_ODBIORCY VARCHAR(100),
    NETTO NUMERIC(18,4),
    WARTOSCVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    DATA_WYST DATE,
    MIEJSCE_WYST VARCHAR(30),
    WALUTA VARCHAR(10),
    WAGA VARCHAR(20),
    WARUNKI VARCHAR(250)
);

-- Sales corrections. Columns: correction number, corrected document, dates, payment
-- form, the differences of the totals, correction kind and reason, read by the
-- correction record, the correction register and the numbering of corrections.
CREATE TABLE FAKTURY_KORYG (
    NR_F_KORYG VARCHAR(25),
    NR_FAKTURY VARCHAR(25),
    DATA_WYST DATE,
    DATA_PL DATE,
    FORMA_PL VARCHAR(20),
    NETTO NUMERIC(18,4),
    WARTOSCVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    RODZAJ_KOR VARCHAR(40),
    PRZYCZ_KOR VARCHAR(100)
);

-- Correcting notes. Columns read and written by the correcting note record and its list;
-- CALYNUMER is an old column that a step drops.
CREATE TABLE FAKTURY_NOTY (
    NR_NOTY VARCHAR(25),
    DATA_WYST DATE,
    TRESCPRZED VARCHAR(250),
    TRESCPO VARCHAR(250),
    NR_FAKTURY VARCHAR(25),
    CALYNUMER VARCHAR(25)
);

-- Items of sales invoices. Columns written and read by the document item lists and the
-- goods-issue marks (WYDANO), read by the sales registers.
CREATE TABLE WYST_POZYCJE (
    NR_FAKTURY VARCHAR(25),
    LP INTEGER,
    NAZWA VARCHAR(255),
    ILOSC NUMERIC(18,4),
    VAT VARCHAR(3),
    JM VARCHAR(10),
    NETTO NUMERIC(18,4),
    NETTO_JEDN NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    RABATPR NUMERIC(18,4),
    WYDANO SMALLINT
);

-- Items of legacy advance invoices: the columns of the sales items, under the old
-- number column.
CREATE TABLE WYST_POZYCJE_ZAL (
    NR_F_ZAL VARCHAR(25),
    LP INTEGER,
    NAZWA VARCHAR(255),
    ILOSC NUMERIC(18,4),
    VAT VARCHAR(3),
    JM VARCHAR(10),
    NETTO NUMERIC(18,4),
    NETTO_JEDN NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    RABATPR NUMERIC(18,4),
    WYDANO SMALLINT
);

-- Items of pro-forma invoices: the columns of the sales items and the gross unit price
-- that the item lists write for every document kind.
CREATE TABLE WYST_POZYCJE_PROFORMA (
    NR_F_PROFORMA VARCHAR(25),
    LP INTEGER,
    NAZWA VARCHAR(255),
    ILOSC NUMERIC(18,4),
    VAT VARCHAR(3),
    JM VARCHAR(10),
    NETTO NUMERIC(18,4),
    NETTO_JEDN NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    BRUTTO_JEDN NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    RABATPR NUMERIC(18,4),
    WYDANO SMALLINT
);

-- Items of export invoices: the item columns the lists write for type 12 (no PKWiU,
-- class, discount or issue mark), with the tariff code and country of origin.
CREATE TABLE WYST_POZYCJE_EXPO (
    NR_F_EXPO VARCHAR(25),
    LP INTEGER,
    NAZWA VARCHAR(255),
    ILOSC NUMERIC(18,4),
    VAT VARCHAR(3),
    JM VARCHAR(10),
    NETTO NUMERIC(18,4),
    NETTO_JEDN NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    BRUTTO_JEDN NUMERIC(18,4),
    KODTARYFY VARCHAR(20),
    KRAJ VARCHAR(20)
);

-- Items of sales corrections: the item columns the lists write for a correction (no
-- discount, no issue mark).
CREATE TABLE WYST_POZYCJE_KORYG (
    NR_F_KORYG VARCHAR(25),
    LP INTEGER,
    NAZWA VARCHAR(255),
    ILOSC NUMERIC(18,4),
    VAT VARCHAR(3),
    JM VARCHAR(10),
    NETTO NUMERIC(18,4),
    NETTO_JEDN NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10)
);

-- Customers. Columns read and written by the customer record, its address and bank
-- texts and the customer list (USUNIETY marks a removed customer); EMAIL is widened and
-- RABAT turned into NUMERIC(18,4) by upgrade steps; GG is an old column that a step drops.
CREATE TABLE KONTRAHENCI (
    IDENT VARCHAR(100),
    NIP VARCHAR(30),
    NAZWISKO VARCHAR(50),
    FIRMA VARCHAR(250),
    ULICA VARCHAR(50),
    KOD VARCHAR(10),
    MIEJSCOWOSC VARCHAR(30),
    KRAJ VARCHAR(30),
    TELEFON VARCHAR(35),
    FAKS VARCHAR(35),
    EMAIL VARCHAR(50),
    REGON VARCHAR(30),
    BANK VARCHAR(50),
    NR_RKU3 VARCHAR(100),
    RABAT INTEGER,
    UWAGI VARCHAR(500),
    NR_REJ VARCHAR(20),
    USUNIETY SMALLINT,
    GG VARCHAR(20)
);

-- Issuers. Columns read and written by the issuer record (its identity card included),
-- and the old bank columns BANK and NR_RKU1 to NR_RKU3 that an upgrade step moves into
-- the bank-account table before dropping them; GG and SIEDLISKO are old columns that
-- steps drop; EMAIL is widened by a step.
CREATE TABLE SPRZEDAWCY (
    IDENT VARCHAR(100),
    ID_NUMERACJI VARCHAR(30),
    NIP VARCHAR(30),
    FIRMA VARCHAR(250),
    NAZWISKO VARCHAR(50),
    ULICA VARCHAR(50),
    KOD VARCHAR(10),
    MIEJSCOWOSC VARCHAR(30),
    TELEFON VARCHAR(35),
    FAKS VARCHAR(35),
    EMAIL VARCHAR(50),
    REGON VARCHAR(30),
    NR_DOWODU VARCHAR(11),
    DOWOD_DATA DATE,
    DOWOD_WYDAWCA VARCHAR(100),
    BANK VARCHAR(50),
    NR_RKU1 VARCHAR(30),
    NR_RKU2 VARCHAR(30),
    NR_RKU3 VARCHAR(30),
    GG VARCHAR(20),
    SIEDLISKO VARCHAR(50)
);

-- Goods and services. Columns read and written by the goods record and its list; NAZWA
-- and VAT are widened by upgrade steps.
CREATE TABLE TOWARY (
    IDENT VARCHAR(100),
    NAZWA VARCHAR(255),
    KOD VARCHAR(100),
    JM VARCHAR(10),
    KLASA VARCHAR(10),
    PKWIU VARCHAR(20),
    MAGAZYN NUMERIC(18,4),
    MINIMUM NUMERIC(18,4),
    NETTO NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    VAT VARCHAR(3),
    OPIS VARCHAR(250)
);

-- Customer groups and goods groups: group identifier and description.
CREATE TABLE GRUPYK (
    IDENT VARCHAR(100),
    OPIS VARCHAR(250)
);

CREATE TABLE GRUPYT (
    IDENT VARCHAR(100),
    OPIS VARCHAR(250)
);

-- Group membership of customers and of goods.
CREATE TABLE GRUPY_KONTR (
    ID_GRUPY VARCHAR(100),
    ID_KONTRAHENTA VARCHAR(100)
);

CREATE TABLE GRUPY_TOWARY (
    ID_GRUPY VARCHAR(100),
    ID_TOWARU VARCHAR(100)
);

-- Numbering schemes: the scheme id, its number pattern and the counters of the document
-- kinds that the numbering record reads and writes and no upgrade step adds.
CREATE TABLE NUMERACJE (
    ID_NUMERACJI VARCHAR(30),
    FORMAT VARCHAR(30),
    AKTUALNY_NUMER INTEGER,
    NRFAKTURYPR INTEGER,
    NRFAKTURYKOR INTEGER,
    NRFAKTURYEXPO INTEGER,
    NRFAKTURYWEW INTEGER,
    NRFAKTURYZAL INTEGER,
    NRNOTYKOR INTEGER
);

-- Weekly planner: one row per week, keyed by the week's Sunday, one note per day.
CREATE TABLE NOTES (
    DATA DATE,
    PN VARCHAR(4000),
    WT VARCHAR(4000),
    SR VARCHAR(4000),
    CZ VARCHAR(4000),
    PT VARCHAR(4000),
    SO VARCHAR(4000),
    ND VARCHAR(4000)
);

-- Items of the issue tab as older generations kept them in the working database. The
-- issue tab itself works on the table of the same name in the scratch database; this one
-- exists because upgrade steps widen its NAZWA and VAT and change the sign of RABAT.
CREATE TABLE POZYCJE (
    LP INTEGER,
    NAZWA VARCHAR(255),
    ILOSC NUMERIC(18,4),
    VAT VARCHAR(3),
    JM VARCHAR(10),
    NETTO_JEDN NUMERIC(18,4),
    NETTO NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    BRUTTO_JEDN NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    RABAT NUMERIC(18,4),
    RABATPR NUMERIC(18,4),
    RABATOLD NUMERIC(18,4),
    KODTARYFY VARCHAR(20),
    KRAJ VARCHAR(20),
    IDENT VARCHAR(100),
    OPIS VARCHAR(1000),
    NETTOPR NUMERIC(18,4),
    CODE VARCHAR(100)
);
