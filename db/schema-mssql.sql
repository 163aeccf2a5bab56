-- The reading room's shared database, as far as the sign-in terminal uses it (Microsoft SQL Server form).
-- The room's management program owns the full schema; these are the columns the terminal reads
-- and writes, with the widths that the receipt relies on.
-- Texts are Chinese in GBK (code page 936), whatever the server's default collation: in any other
-- code page "正常" would be stored as "??". Codes compare without regard to letter case.

create table lib_duzhe (
  dz_id          varchar(10) collate Chinese_PRC_CI_AS not null primary key,
  dz_dzlx        varchar(20) collate Chinese_PRC_CI_AS,
  dz_in_time_b   varchar(5) collate Chinese_PRC_CI_AS,
  dz_in_time_e   varchar(5) collate Chinese_PRC_CI_AS,
  dz_in_week_1   int,
  dz_in_week_2   int,
  dz_in_week_3   int,
  dz_in_week_4   int,
  dz_in_week_5   int,
  dz_in_week_6   int,
  dz_in_week_7   int,
  dz_day_times   int
);

create table lib_people (
  pe_id           varchar(20) collate Chinese_PRC_CI_AS not null primary key,
  pe_passwd       varchar(20) collate Chinese_PRC_CI_AS,
  pe_mark         varchar(10) collate Chinese_PRC_CI_AS,
  pe_sign         char(1) collate Chinese_PRC_CI_AS,
  pe_leftamt      money,
  pe_logdate      datetime,
  pe_roomid       int,
  pe_termno       varchar(10) collate Chinese_PRC_CI_AS,
  pe_dzlx         varchar(10) collate Chinese_PRC_CI_AS,
  pe_yktno        varchar(30) collate Chinese_PRC_CI_AS,
  pe_shenfenzheng varchar(30) collate Chinese_PRC_CI_AS,
  pe_name         varchar(20) collate Chinese_PRC_CI_AS,
  pe_sex          varchar(4) collate Chinese_PRC_CI_AS,
  pe_deptment     varchar(60) collate Chinese_PRC_CI_AS,
  pe_telno        varchar(30) collate Chinese_PRC_CI_AS,
  pe_address      varchar(100) collate Chinese_PRC_CI_AS,
  pe_email        varchar(60) collate Chinese_PRC_CI_AS,
  pe_cost         money,
  pe_bdate        datetime,
  pe_edate        datetime,
  pe_photo        image,
  pe_remark       varchar(200) collate Chinese_PRC_CI_AS
);
create index ix_people_yktno on lib_people (pe_yktno);
create index ix_people_shenfenzheng on lib_people (pe_shenfenzheng);
create index ix_people_sign_room on lib_people (pe_sign, pe_roomid);

create table lib_computer (
  cp_code    varchar(10) collate Chinese_PRC_CI_AS not null,
  cp_roomid  int not null,
  cp_status  char(1) collate Chinese_PRC_CI_AS,
  cp_ip      varchar(50) collate Chinese_PRC_CI_AS,
  primary key (cp_roomid, cp_code)
);
create index ix_computer_room_status on lib_computer (cp_roomid, cp_status);

create table lib_arvik (
  ar_roomid    int not null primary key,
  ar_name      varchar(40) collate Chinese_PRC_CI_AS,
  ar_serverip  varchar(50) collate Chinese_PRC_CI_AS
);
create index ix_arvik_serverip on lib_arvik (ar_serverip);

create table lib_canshub (
  cs_finecont_e     varchar(10) collate Chinese_PRC_CI_AS,
  cs_heimingdan     int,
  cs_maxcardbarlen  int,
  cs_cardcut_right  int,
  cs_card_ykt_all   int,
  cs_signuse        varchar(10) collate Chinese_PRC_CI_AS,
  cs_bkpath         varchar(200) collate Chinese_PRC_CI_AS,
  cs_seconds        int,
  cs_onebyone       varchar(10) collate Chinese_PRC_CI_AS,
  cs_maxbookbarlen  int,
  cs_barcut_right   int
);

create table lib_canshub_e (
  cs_broadcastport  int
);

create table lib_yikatong (
  yk_len        int,
  yk_lenb       int,
  yk_lene       int,
  yk_cardsign   int,
  yk_yktnosign  int
);

create table ver_manage (
  vm_mess  varchar(60) collate Chinese_PRC_CI_AS
);

create table lib_user_e (
  us_code  varchar(20) collate Chinese_PRC_CI_AS not null primary key,
  us_pass  varchar(20) collate Chinese_PRC_CI_AS
);

create table lib_xiaofei (
  xf_id     varchar(20) collate Chinese_PRC_CI_AS,
  xf_bdate  datetime,
  xf_times  int
);
create index ix_xiaofei_id_bdate on lib_xiaofei (xf_id, xf_bdate);

create table lib_heimingdan (
  hm_cardbar  varchar(20) collate Chinese_PRC_CI_AS
);
create index ix_heimingdan_cardbar on lib_heimingdan (hm_cardbar);

create table lib_prtpingtiao (
  pt_id      char(12) collate Chinese_PRC_CI_AS,
  pt_name    char(20) collate Chinese_PRC_CI_AS,
  pt_type    char(4) collate Chinese_PRC_CI_AS,
  pt_bdate   datetime,
  pt_edate   datetime,
  pt_roomid  int,
  pt_termno  char(6) collate Chinese_PRC_CI_AS,
  pt_times   float,
  pt_amount  float
);

create table lib_xuzhi (
  xz_text  varchar(max) collate Chinese_PRC_CI_AS
);
